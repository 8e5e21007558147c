// "config_ch_div.ini": reading every key over the current values, and writing only the keys whose stored
// value differs. UI thread.
#include <algorithm>

#include "ch_div/settings/config_keys.h"
#include "ch_div/settings/config_params.h"
#include "core/base/thread_record.h"
#include "core/settings/device_values.h"
#include "core/settings/ini_file.h"

namespace g_t {

namespace {

constexpr int written_ver = 2;
// A value key that holds this number ends the removal of a longer list's surplus entries.
constexpr int stale_entries_end = 100000;

struct ini_reader_t {
  const ini_file_t& f;
  void value(const wchar_t* s, const wchar_t* k, int& v) { v = f.read_int(s, k, v); }
  void value(const wchar_t* s, const wchar_t* k, std::wstring& v) { v = f.read_text(s, k, v.c_str()); }
  void device_list(const wchar_t* s, const wchar_t* name, device_values_t& list) { read_device_list(f, s, name, list); }
};

struct ini_writer_t {
  const ini_file_t& f;
  void value(const wchar_t* s, const wchar_t* k, const int& v) { f.update_int(s, k, v); }
  void value(const wchar_t* s, const wchar_t* k, const std::wstring& v) { f.update_text(s, k, v); }
  void device_list(const wchar_t* s, const wchar_t* name, const device_values_t& list) {
    write_device_list_entries(f, s, name, list);
    // Entries of a longer list from before: each name key goes, and its value key unless that holds the
    // end mark, which stops the removal.
    for (int j = int(list.size());; ++j) {
      f.remove(s, device_list_name_key(name, j).c_str());
      std::wstring value_key = device_list_value_key(name, j);
      if (f.read_int(s, value_key.c_str(), stale_entries_end) == stale_entries_end) break;
      f.remove(s, value_key.c_str());
    }
  }
};

}  // namespace

void config_params_t::read_ini() {
  TRACE_ENTER();
  ini_file_t f(settings_path());
  if (f.read_int(L"application", L"ver", 1) == 1) return;
  ini_reader_t reader{f};
  visit_ch_div_config_keys(*this, reader);
  player_audio_wasapi_buffer_size = std::clamp(player_audio_wasapi_buffer_size, min_buffer_ms, max_buffer_ms);
  player_audio_dsound_buffer_size = std::clamp(player_audio_dsound_buffer_size, min_buffer_ms, max_buffer_ms);
  cleanup_audio_values();
}

void config_params_t::write() {
  TRACE_ENTER();
  cleanup_audio_values();
  ini_file_t f(settings_path());
  // A first run may find no per-user folder: it is made with the file, so that no choice is lost.
  f.create_with_bom();
  f.update_int(L"application", L"ver", written_ver);
  ini_writer_t writer{f};
  visit_ch_div_config_keys(static_cast<const config_params_t&>(*this), writer);
  f.flush();
}

}  // namespace g_t
