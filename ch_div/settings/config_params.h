// The channel divider's settings: "config_ch_div.ini" in the per-user folder, the per-profile audio values
// and the profiles of the profile folder, kept in step with that folder. UI thread (construction on first
// use is safe from any thread).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ch_div/settings/profile_hooks.h"
#include "core/settings/ch_div_params.h"
#include "core/settings/device_values.h"

namespace g_t {

// One shell change notification of the profile folder, as the main window receives it.
struct profile_change_t {
  long event = 0;                   // SHCNE_* code
  wchar_t item_path[512] = {};      // full path of the item
  wchar_t new_item_path[512] = {};  // full path of its new name (renames)
};

// Every value of "config_ch_div.ini" at its default. Each field is named like its key.
struct ch_div_config_values_t {
  // section application
  std::wstring lang = L"jpn.lang";
  std::wstring font = L"default font";
  int dpi = 96;
  int is_dpi_abs = 0;
  int is_transparent = 1;  // translucent moving through the overlay process
  int topmost = 0;

  // section player
  std::wstring player_audio_input;  // with its kind prefix ("Line in: ", "Loopback: ")
  int player_audio_input_take_over = 1;
  std::wstring player_audio_output;  // a profile name
  int player_audio_output_take_over = 1;
  int player_audio_auto_input_mute = 0;
  int player_audio_wasapi_buffer_size = 100;  // milliseconds
  int player_audio_dsound_buffer_size = 125;  // milliseconds
  // Per profile name: volume in hundredths of a decibel, pre-volume in thousandths, mute 0 or 1, soft
  // volume switch 0 or 1.
  device_values_t player_audio_volumes;
  device_values_t player_audio_pre_volumes;
  device_values_t player_audio_mutes;
  device_values_t player_audio_is_soft_volumes;
};

// Output buffer lengths outside this range are taken as its nearest bound when read (the settings window
// offers the same range): a zero-length buffer cannot play.
constexpr int min_buffer_ms = 100;
constexpr int max_buffer_ms = 5000;

class config_params_t : public ch_div_config_values_t {
 public:
  // The program's settings, read from the per-user folder on first use.
  static config_params_t* inst();

  // Settings of the per-user folder `dir` (with a trailing backslash), read at once.
  explicit config_params_t(std::wstring dir);
  ~config_params_t();
  config_params_t(const config_params_t&) = delete;
  config_params_t& operator=(const config_params_t&) = delete;

  std::wstring settings_path() const { return dir_ + L"config_ch_div.ini"; }
  // The profile folder, without a trailing backslash.
  std::wstring profile_dir() const { return dir_ + L"ch_div"; }

  // The defaults, the file when it exists, then every profile of the profile folder.
  void read();
  // The file's values over the current ones; a file without `ver`, or with `ver` 1, changes nothing.
  void read_ini();
  // Every key whose stored value differs, creating the folder and the file when they are missing.
  void write();

  // Runs `f` over the settings at once: only the UI thread uses them. The panes shared with the main
  // program, whose settings other threads read too, reach them through this call.
  template <class F>
  auto with_lock(F&& f) {
    return f(*this);
  }
  template <class F>
  auto with_lock(F&& f) const {
    return f(*this);
  }

  // The first profile whose name matches without regard to case, or null.
  ch_div_params_t* get_ch_div_params(const wchar_t* name);
  // Position of the first profile whose name matches exactly, or -1.
  int find_profile_index(const wchar_t* name) const;

  // Keeps the profile list, the windows that show it and the running engine in step with the profile
  // folder after a shell change notification.
  void on_profile_folder_change(const profile_change_t& change);

  // Per-profile values: an empty name changes nothing; an unknown name reads 0.
  void set_volume(const wchar_t* name, int value);
  int get_volume(const wchar_t* name) const;
  void set_pre_volume(const wchar_t* name, int value);
  int get_pre_volume(const wchar_t* name) const;
  void set_mute(const wchar_t* name, bool value);
  bool get_mute(const wchar_t* name) const;
  void set_is_soft_volume(const wchar_t* name, int value);
  int get_is_soft_volume(const wchar_t* name) const;
  // As in the main program: volumes, mutes and pre-volumes keep one entry per name (the later wins) and
  // no empty names, in reverse order; soft-volume switches stay as they are.
  void cleanup_audio_values();

  std::vector<std::unique_ptr<ch_div_params_t>> profiles;  // every profile that loaded, in folder order
  profile_hooks_t hooks;

  // How a changed profile file is read, and the pause after a failed read before the next attempt (a
  // file may still be being written when its change is reported). Tests replace them.
  std::function<bool(ch_div_params_t& profile, const wchar_t* name)> load_profile;
  std::function<void()> retry_pause;

 private:
  void delete_profile(const std::wstring& name);
  void create_profile(const std::wstring& name);
  void rename_profile(const std::wstring& old_name, const std::wstring& new_name);
  void update_profile(const std::wstring& name);
  bool load_with_retries(ch_div_params_t& profile, const std::wstring& name);
  void for_each_name_list(const std::function<void(name_list_t&)>& f);

  std::wstring dir_;
};

}  // namespace g_t
