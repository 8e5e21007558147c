// "config.ini": reading every key over the defaults, and writing only the keys whose stored value
// differs. UI thread.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "core/base/thread_record.h"
#include "core/settings/config_keys.h"
#include "core/settings/config_params.h"
#include "core/settings/ini_file.h"

namespace g_t {

namespace {

// Files before this version are ignored as a whole.
constexpr int config_ver = 2;

std::wstring list_key(const wchar_t* name, const wchar_t* suffix) { return std::wstring(name) + suffix; }
std::wstring list_key(const wchar_t* name, const wchar_t* suffix, int i) {
  return std::wstring(name) + suffix + L"[" + std::to_wstring(i) + L"]";
}

struct ini_reader_t {
  const ini_file_t& f;

  void value(const wchar_t* s, const wchar_t* k, int& v) { v = f.read_int(s, k, v); }
  void value(const wchar_t* s, const wchar_t* k, std::wstring& v) { v = f.read_text(s, k, v.c_str()); }
  void value(const wchar_t* s, const wchar_t* k, wchar_t (&v)[config_text_capacity]) {
    std::wstring text = f.read_text(s, k, v);
    size_t n = std::min(text.size(), size_t(config_text_capacity - 1));
    std::wmemcpy(v, text.c_str(), n);
    v[n] = 0;
  }
  void device_list(const wchar_t* s, const wchar_t* name, device_values_t& list) { read_device_list(f, s, name, list); }
  void text_list(const wchar_t* s, const wchar_t* name, std::vector<std::wstring>& list) {
    list.resize(read_list_size(f, s, list_key(name, L"_size").c_str()));
    for (int i = 0; i < int(list.size()); ++i) list[i] = f.read_text(s, list_key(name, L"", i).c_str(), list[i].c_str());
  }
};

struct ini_writer_t {
  const ini_file_t& f;

  void value(const wchar_t* s, const wchar_t* k, const int& v) { f.update_int(s, k, v); }
  void value(const wchar_t* s, const wchar_t* k, const std::wstring& v) { f.update_text(s, k, v); }
  void value(const wchar_t* s, const wchar_t* k, const wchar_t (&v)[config_text_capacity]) {
    f.update_text(s, k, std::wstring(v, wcsnlen(v, config_text_capacity)));
  }
  void device_list(const wchar_t* s, const wchar_t* name, const device_values_t& list) {
    write_device_list_entries(f, s, name, list);
    // A longer list from before loses its surplus entries: every index past the end that still has a key.
    for (int i = int(list.size());; ++i) {
      std::wstring name_key = device_list_name_key(name, i), value_key = device_list_value_key(name, i);
      bool had_name = f.has_key(s, name_key.c_str()), had_value = f.has_key(s, value_key.c_str());
      if (!had_name && !had_value) break;
      if (had_name) f.remove(s, name_key.c_str());
      if (had_value) f.remove(s, value_key.c_str());
    }
  }
  // Entries of a longer list from before stay: the size key makes them inert.
  void text_list(const wchar_t* s, const wchar_t* name, const std::vector<std::wstring>& list) {
    f.update_int(s, list_key(name, L"_size").c_str(), int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) f.update_text(s, list_key(name, L"", i).c_str(), list[i]);
  }
};

}  // namespace

void config_params_t::read_ini() {
  TRACE_ENTER();
  lock_t lock(&cs_);
  ini_file_t f(dir_ + L"config.ini");
  // A file without `ver` or from before version 2 leaves every setting at its default.
  if (f.read_int(L"application", L"ver", 1) < config_ver) return;
  ini_reader_t reader{f};
  visit_config_keys(*this, reader);
  cleanup_audio_values();
}

void config_params_t::write() {
  TRACE_ENTER();
  cleanup_audio_values();
  if (config_writable_) {
    ini_file_t f(dir_ + L"config.ini");
    f.create_with_bom();
    f.update_int(L"application", L"ver", config_ver);
    ini_writer_t writer{f};
    visit_config_keys(static_cast<const config_params_t&>(*this), writer);
    f.flush();
  }
  write_key_ini();
  write_ds_filters();
}

}  // namespace g_t
