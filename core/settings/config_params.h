// The main program's settings: every value of "config.ini" with its default, the per-device audio
// lists, the key bindings, the channel-divider and DirectShow filter profiles. Changed on the UI thread;
// other threads copy what they need inside `with_lock`.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/settings/ch_div_params.h"
#include "core/settings/device_values.h"
#include "core/settings/ds_filter.h"
#include "core/settings/key.h"

namespace g_t {

constexpr int config_text_capacity = 512;  // texts read from the files keep at most 511 characters
constexpr int commands_count = 16;
constexpr int layouts_count = 6;
constexpr int keys_capacity = 1024;

// Every value the settings files hold, at its default. Each field of "config.ini" is named like its key.
struct config_values_t {
  config_values_t();

  // section application
  std::wstring lang = L"jpn.lang";
  std::wstring font = L"default font";
  int dpi = 96;
  int is_dpi_abs = 0;
  int is_transparent = 1;  // windows move translucently through the overlay process
  int commands_expand[commands_count] = {};
  wchar_t commands[commands_count][2][config_text_capacity];  // [i][0] menu name, [i][1] command template
  int change_notify = 1;

  // section mw: one value per layout
  int mw_size_dpi = 96;
  int mw_width = 800;
  int mw_height = 600;
  int mv_v_split1[layouts_count] = {200, 200, 200, 200, 200, 200};
  int mv_v_split2[layouts_count] = {200, 200, 200, 200, 200, 200};
  int mw_tree_pin[layouts_count] = {1, 0, 1, 0, 0, 0};
  int mw_playlist_pin[layouts_count] = {1, 0, 0, 0, 1, 0};

  // section filelist
  int filelist_threads_size = 8;
  int filelist_sysmem_max = 1024;  // MB
  int filelist_vmem_max = 64;      // MB
  int filelist_mode = 0;
  int filelist_relative = 0;
  int filelist_pos = 1;
  int filelist_r_pos = 1;
  int filelist_col_type_enable = 1;
  int filelist_col_folder_enable = 1;
  int filelist_col_create_enable = 1;
  int filelist_col_write_enable = 1;
  int filelist_col_size_enable = 1;
  int filelist_col_name_order = 0;
  int filelist_col_type_order = 1;
  int filelist_col_folder_order = 2;
  int filelist_col_create_order = 3;
  int filelist_col_write_order = 4;
  int filelist_col_size_order = 5;
  int filelist_col_type_width = 100;
  int filelist_col_folder_width = 100;
  int filelist_col_create_width = 100;
  int filelist_col_write_width = 100;
  int filelist_col_size_width = 100;

  // section viewer
  int viewer_preload = 10;
  int viewer_tex = 2;
  int viewer_timeout = 5;
  int viewer_zoom = 3;
  int viewer_fit_zoom = 3;
  int viewer_fit = 1;
  int viewer_big_fit = 0;
  int viewer_page_mode = 2;
  int viewer_right_to_left = 1;
  int viewer_div_page = 0;
  int viewer_lupe_zoom = 300;
  int viewer_lupe_size = 300;
  int viewer_filter_sharp = 0;
  int viewer_d_and_d = 1;
  int viewer_cover_one_page = 1;

  // section player
  int player_timeout = 10;
  int player_is_exit_fullscreen = 0;
  std::wstring player_audio_output;
  int player_audio_output_take_over = 1;
  std::wstring player_ds_filter = L"none";
  int player_ds_filter_take_over = 1;
  int player_anime_pic_repeat = 3;
  int player_pic_time = 5000;
  std::wstring player_ignore_exts = L".exe;.bat";
  device_values_t player_audio_volumes;
  device_values_t player_audio_pre_volumes;
  device_values_t player_audio_mutes;  // 0 or 1
  device_values_t player_audio_is_soft_volumes;

  // section susie
  int susie_timeout = 10;  // seconds
  std::wstring susie_archive_ignore_exts = L".exe;.bat;.flv;.swf;.sys";
  std::vector<std::wstring> susie_priority;  // plug-in names in the order the host tries them

  // section thumb
  int thumb_thumb_time = 300;
  int thumb_archive_time = 300;

  // "keys.ini": slots not in use hold command 1 and zeros
  key_t keys[keys_capacity];
  int keys_size = 0;

  std::vector<std::unique_ptr<ch_div_params_t>> ch_div_params;  // one per ".chd" file
  std::vector<std::unique_ptr<ds_filter_t>> ds_filters;         // "ds_filters.ini"
};

class config_params_t : public config_values_t {
 public:
  // The program's settings, read from the per-user folder on first use.
  static config_params_t* inst();

  // Settings of the files in `dir` (with a trailing backslash), read at once.
  explicit config_params_t(std::wstring dir);
  ~config_params_t();
  config_params_t(const config_params_t&) = delete;
  config_params_t& operator=(const config_params_t&) = delete;

  const std::wstring& dir() const { return dir_; }

  // Everything back to its default, then keys.ini, config.ini, ds_filters.ini and the ".chd" profiles.
  void read();
  void read_ini();
  void read_key_ini();
  void read_ds_filters();

  // "config.ini" (only keys whose stored value differs), then "keys.ini" and "ds_filters.ini" in full.
  void write();
  void write_key_ini();
  void write_ds_filters();

  // The first profile whose name matches without regard to case, or null.
  ch_div_params_t* get_ch_div_params(const wchar_t* name);

  // Per-device values: an empty device name changes nothing; an unknown device reads 0.
  void set_volume(const wchar_t* device, int value);
  int get_volume(const wchar_t* device) const;
  void set_pre_volume(const wchar_t* device, int value);
  int get_pre_volume(const wchar_t* device) const;
  void set_mute(const wchar_t* device, bool value);
  bool get_mute(const wchar_t* device) const;
  void set_is_soft_volume(const wchar_t* device, int value);
  int get_is_soft_volume(const wchar_t* device) const;

  // Volumes, mutes and pre-volumes: one entry per device (the later entry wins), no empty names; the
  // lists come out in reverse order. Soft-volume flags stay as they are.
  void cleanup_audio_values();

  // Threads other than the UI thread read settings only inside `f`, copying what they need; the UI
  // thread changes lists (and values other threads read) inside it too. Nothing else may be locked
  // inside `f`.
  template <class F>
  auto with_lock(F&& f) const {
    lock_t lock(&cs_);
    return f(static_cast<const config_params_t&>(*this));
  }
  template <class F>
  auto with_lock(F&& f) {
    lock_t lock(&cs_);
    return f(*this);
  }

 private:
  void install_builtin_keys();
  void read_ch_div_params();

  std::wstring dir_;
  // False for a file that existed but could not be opened when the settings were first read: its
  // defaults would replace the user's values, so it is not written in this run.
  bool config_writable_ = true, keys_writable_ = true, ds_filters_writable_ = true;
  bool first_read_ = true;
  mutable CRITICAL_SECTION cs_;
};

// The bindings a missing or outdated "keys.ini" gives.
struct builtin_keys_t {
  const key_t* rows;
  int size;
};
builtin_keys_t builtin_keys();

}  // namespace g_t
