// The channel divider's settings object: construction on first use, its defaults and profiles, the
// per-profile audio values and the profile lookups. UI thread.
#include "ch_div/settings/config_params.h"

#include <windows.h>

#include "core/base/app_name.h"
#include "core/base/thread_record.h"
#include "core/settings/chd_file.h"

namespace g_t {

config_params_t* config_params_t::inst() {
  static config_params_t params(get_user_dir());
  return &params;
}

// The profile loader and the pause are set before read(), so the object is complete before it
// touches the disk. Both can be replaced afterwards, as they are looked up at each call.
config_params_t::config_params_t(std::wstring dir) : dir_(std::move(dir)) {
  // The lambda keeps this, which holds because the object can be neither copied nor moved; the
  // folder is worked out again at each load.
  load_profile = [this](ch_div_params_t& profile, const wchar_t* name) {
    return profile.load(profile_dir() + L"\\", name);
  };
  retry_pause = [] { ::Sleep(10); };
  read();
}

config_params_t::~config_params_t() = default;

void config_params_t::read() {
  TRACE_ENTER();
  // Only the base part is assigned, so the folder, the hooks and the loader stay. Without this
  // reset a second read would keep old values for keys missing from the file, because read_ini()
  // falls back on the current ones.
  static_cast<ch_div_config_values_t&>(*this) = ch_div_config_values_t();
  if (::GetFileAttributesW(settings_path().c_str()) != INVALID_FILE_ATTRIBUTES) read_ini();
  // The old list is destroyed here, and with it each profile that a caller still points to.
  profiles = load_profiles(profile_dir() + L"\\");
}

// The list keeps ownership. The pointer survives additions, since the vector holds pointers, but
// not the removal of its profile or another read().
ch_div_params_t* config_params_t::get_ch_div_params(const wchar_t* name) {
  if (!name) return nullptr;
  for (auto& p : profiles)
    if (::CompareStringOrdinal(p->name.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL) return p.get();
  return nullptr;
}

// Case counts here: with the one profile "Main", "main" gives -1, while get_ch_div_params() finds
// it.
int config_params_t::find_profile_index(const wchar_t* name) const {
  if (!name) return -1;
  for (int i = 0; i < int(profiles.size()); ++i)
    if (profiles[i]->name == name) return i;
  return -1;
}

void config_params_t::set_volume(const wchar_t* name, int value) { set_device_value(player_audio_volumes, name, value); }
int config_params_t::get_volume(const wchar_t* name) const { return get_device_value(player_audio_volumes, name); }
void config_params_t::set_pre_volume(const wchar_t* name, int value) {
  set_device_value(player_audio_pre_volumes, name, value);
}
int config_params_t::get_pre_volume(const wchar_t* name) const {
  return get_device_value(player_audio_pre_volumes, name);
}
void config_params_t::set_mute(const wchar_t* name, bool value) {
  set_device_value(player_audio_mutes, name, value ? 1 : 0);
}
// Any stored number but 0 reads as muted, so a 2 in the file counts like the 1 that set_mute()
// stores.
bool config_params_t::get_mute(const wchar_t* name) const { return get_device_value(player_audio_mutes, name) != 0; }
void config_params_t::set_is_soft_volume(const wchar_t* name, int value) {
  set_device_value(player_audio_is_soft_volumes, name, value);
}
int config_params_t::get_is_soft_volume(const wchar_t* name) const {
  return get_device_value(player_audio_is_soft_volumes, name);
}

void config_params_t::cleanup_audio_values() {
  keep_latest_device_values(player_audio_volumes);
  keep_latest_device_values(player_audio_mutes);
  keep_latest_device_values(player_audio_pre_volumes);
}

}  // namespace g_t
