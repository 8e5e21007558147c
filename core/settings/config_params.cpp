// The settings object: construction on first use, the read order of its files, the per-device audio
// lists and the profile lookup. UI thread, except `inst` and the locked readers.
#include "core/settings/config_params.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "core/base/app_name.h"
#include "core/base/state_file.h"
#include "core/base/thread_record.h"
#include "core/settings/chd_file.h"
#include "core/settings/ini_file.h"

namespace g_t {

namespace {

// The length -1 tells the system that both texts end with a zero, and TRUE ignores case. The
// ordinal comparison does not depend on the user's locale.
bool same_name(const std::wstring& a, const wchar_t* b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

// `commands` is the one config value without an initializer in the class, so its texts get their
// defaults here. Slot 0 is named "command: 1" and its template starts out empty.
config_values_t::config_values_t() {
  for (int i = 0; i < commands_count; ++i) {
    std::swprintf(commands[i][0], config_text_capacity, L"command: %d", i + 1);
    commands[i][1][0] = 0;
  }
}

// The language runs the initialization of a local static once, even when several threads arrive
// together; the others wait until the files have been read.
config_params_t* config_params_t::inst() {
  static config_params_t params(get_user_dir());
  return &params;
}

config_params_t::config_params_t(std::wstring dir) : dir_(std::move(dir)) {
  ::InitializeCriticalSection(&cs_);
  // Has to come after the critical section is initialized, because read() locks it.
  read();
}

config_params_t::~config_params_t() { ::DeleteCriticalSection(&cs_); }

// The lock is held for the whole reload, so a reader inside `with_lock` never sees half-read
// settings. The read functions called below lock `cs_` again, which a critical section allows on
// the thread that owns it.
void config_params_t::read() {
  TRACE_ENTER();
  lock_t lock(&cs_);
  // Only the base part is assigned, so the folder, the lock and the writable flags survive. The
  // old profiles are destroyed here, and pointers got from get_ch_div_params() end with them.
  static_cast<config_values_t&>(*this) = config_values_t();
  // Held open while they are read, so a file that opened cannot be locked before its values are in.
  file_handle_t held[3];
  // std::exchange returns the old value and stores false, so the writable flags are decided by the
  // first read alone and a later read() keeps them.
  if (std::exchange(first_read_, false)) {
    config_writable_ = may_write_over(dir_ + L"config.ini", &held[0]);
    keys_writable_ = may_write_over(dir_ + L"keys.ini", &held[1]);
    ds_filters_writable_ = may_write_over(dir_ + L"ds_filters.ini", &held[2]);
  }
  ini_file_t keys_file(dir_ + L"keys.ini");
  // A file without `ver` counts as version 1 and gets the built-in bindings, just like a missing
  // file.
  if (keys_file.exists() && keys_file.read_int(L"keys", L"ver", 1) >= 2)
    read_key_ini();
  else
    install_builtin_keys();
  if (ini_file_t(dir_ + L"config.ini").exists()) read_ini();
  read_ds_filters();
  read_ch_div_params();
}

// Fills only the front of the table; the slots behind it are free because read() has just reset
// them.
void config_params_t::install_builtin_keys() {
  builtin_keys_t builtin = builtin_keys();
  std::copy(builtin.rows, builtin.rows + builtin.size, keys);
  keys_size = builtin.size;
}

void config_params_t::read_ch_div_params() {
  TRACE_ENTER();
  ch_div_params = load_profiles(dir_ + L"ch_div\\");
}

// The result still belongs to `ch_div_params`, so the caller must not delete it or keep it across
// a read().
ch_div_params_t* config_params_t::get_ch_div_params(const wchar_t* name) {
  if (!name) return nullptr;
  for (auto& p : ch_div_params)
    if (same_name(p->name, name)) return p.get();
  return nullptr;
}

// Appending an unknown device can move the whole list in memory, so the change is made under the
// lock that readers on other threads take.
void config_params_t::set_volume(const wchar_t* device, int value) {
  lock_t lock(&cs_);
  set_device_value(player_audio_volumes, device, value);
}
int config_params_t::get_volume(const wchar_t* device) const {
  lock_t lock(&cs_);
  return get_device_value(player_audio_volumes, device);
}
void config_params_t::set_pre_volume(const wchar_t* device, int value) {
  lock_t lock(&cs_);
  set_device_value(player_audio_pre_volumes, device, value);
}
int config_params_t::get_pre_volume(const wchar_t* device) const {
  lock_t lock(&cs_);
  return get_device_value(player_audio_pre_volumes, device);
}
void config_params_t::set_mute(const wchar_t* device, bool value) {
  lock_t lock(&cs_);
  set_device_value(player_audio_mutes, device, value ? 1 : 0);
}
// A device without an entry reads 0 and so counts as not muted.
bool config_params_t::get_mute(const wchar_t* device) const {
  lock_t lock(&cs_);
  return get_device_value(player_audio_mutes, device) != 0;
}
void config_params_t::set_is_soft_volume(const wchar_t* device, int value) {
  lock_t lock(&cs_);
  set_device_value(player_audio_is_soft_volumes, device, value);
}
int config_params_t::get_is_soft_volume(const wchar_t* device) const {
  lock_t lock(&cs_);
  return get_device_value(player_audio_is_soft_volumes, device);
}

void config_params_t::cleanup_audio_values() {
  lock_t lock(&cs_);
  keep_latest_device_values(player_audio_volumes);
  keep_latest_device_values(player_audio_mutes);
  keep_latest_device_values(player_audio_pre_volumes);
}

}  // namespace g_t
