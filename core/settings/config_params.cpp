// The settings object: construction on first use, the read order of its files, the per-device audio
// lists and the profile lookup. UI thread, except `inst` and the locked readers.
#include "core/settings/config_params.h"

#include <algorithm>
#include <cwchar>

#include "core/base/app_name.h"
#include "core/base/thread_record.h"
#include "core/settings/ini_file.h"

namespace g_t {

namespace {

bool same_name(const std::wstring& a, const wchar_t* b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

void set_value(device_values_t& list, const wchar_t* device, int value) {
  if (!device || !*device) return;
  for (auto& e : list)
    if (same_name(e.name, device)) {
      e.value = value;
      return;
    }
  list.push_back({device, value});
}

int get_value(const device_values_t& list, const wchar_t* device) {
  if (!device) return 0;
  for (auto& e : list)
    if (same_name(e.name, device)) return e.value;
  return 0;
}

// Walks from the last entry to the first and keeps the first entry seen of each device.
void keep_latest(device_values_t& list) {
  device_values_t kept;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->name.empty()) continue;
    bool seen = std::any_of(kept.begin(), kept.end(), [&](const device_value_t& k) { return same_name(k.name, it->name.c_str()); });
    if (!seen) kept.push_back(*it);
  }
  list = std::move(kept);
}

struct find_closer_t {
  HANDLE h;
  ~find_closer_t() { ::FindClose(h); }
};

}  // namespace

config_values_t::config_values_t() {
  for (int i = 0; i < commands_count; ++i) {
    std::swprintf(commands[i][0], config_text_capacity, L"command: %d", i + 1);
    commands[i][1][0] = 0;
  }
}

config_params_t* config_params_t::inst() {
  static config_params_t params(get_user_dir());
  return &params;
}

config_params_t::config_params_t(std::wstring dir) : dir_(std::move(dir)) {
  ::InitializeCriticalSection(&cs_);
  read();
}

config_params_t::~config_params_t() { ::DeleteCriticalSection(&cs_); }

void config_params_t::read() {
  TRACE_ENTER();
  lock_t lock(&cs_);
  static_cast<config_values_t&>(*this) = config_values_t();
  ini_file_t keys_file(dir_ + L"keys.ini");
  if (keys_file.exists() && keys_file.read_int(L"keys", L"ver", 1) >= 2)
    read_key_ini();
  else
    install_builtin_keys();
  if (ini_file_t(dir_ + L"config.ini").exists()) read_ini();
  read_ds_filters();
  read_ch_div_params();
}

void config_params_t::install_builtin_keys() {
  builtin_keys_t builtin = builtin_keys();
  std::copy(builtin.rows, builtin.rows + builtin.size, keys);
  keys_size = builtin.size;
}

void config_params_t::read_ch_div_params() {
  TRACE_ENTER();
  std::wstring folder = dir_ + L"ch_div\\";
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"*.chd").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  find_closer_t closer{search};
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The pattern also matches longer extensions through short names: take ".chd" files only.
    std::wstring file = found.cFileName;
    if (file.size() <= 4 || !same_name(file.substr(file.size() - 4), L".chd")) continue;
    auto profile = std::make_unique<ch_div_params_t>();
    if (profile->load(folder, file.substr(0, file.size() - 4).c_str())) ch_div_params.push_back(std::move(profile));
  } while (::FindNextFileW(search, &found));
}

ch_div_params_t* config_params_t::get_ch_div_params(const wchar_t* name) {
  if (!name) return nullptr;
  for (auto& p : ch_div_params)
    if (same_name(p->name, name)) return p.get();
  return nullptr;
}

void config_params_t::set_volume(const wchar_t* device, int value) {
  lock_t lock(&cs_);
  set_value(player_audio_volumes, device, value);
}
int config_params_t::get_volume(const wchar_t* device) const {
  lock_t lock(&cs_);
  return get_value(player_audio_volumes, device);
}
void config_params_t::set_pre_volume(const wchar_t* device, int value) {
  lock_t lock(&cs_);
  set_value(player_audio_pre_volumes, device, value);
}
int config_params_t::get_pre_volume(const wchar_t* device) const {
  lock_t lock(&cs_);
  return get_value(player_audio_pre_volumes, device);
}
void config_params_t::set_mute(const wchar_t* device, bool value) {
  lock_t lock(&cs_);
  set_value(player_audio_mutes, device, value ? 1 : 0);
}
bool config_params_t::get_mute(const wchar_t* device) const {
  lock_t lock(&cs_);
  return get_value(player_audio_mutes, device) != 0;
}
void config_params_t::set_is_soft_volume(const wchar_t* device, int value) {
  lock_t lock(&cs_);
  set_value(player_audio_is_soft_volumes, device, value);
}
int config_params_t::get_is_soft_volume(const wchar_t* device) const {
  lock_t lock(&cs_);
  return get_value(player_audio_is_soft_volumes, device);
}

void config_params_t::cleanup_audio_values() {
  lock_t lock(&cs_);
  keep_latest(player_audio_volumes);
  keep_latest(player_audio_mutes);
  keep_latest(player_audio_pre_volumes);
}

}  // namespace g_t
