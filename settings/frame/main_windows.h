// What a settings pane makes every main window in use do after it changed a setting they follow. The
// program with the main-window list puts its own loop in place; until then nothing is told. UI thread.
#pragma once
#include <string>
#include <vector>

struct ch_div_params_t;

namespace g_t {

class main_windows_t {
 public:
  // Every main window in use rebuilds its metrics and fonts from the settings' `dpi` and face.
  virtual void change_dpi() {}
  // Every main window in use refreshes the shortcut texts of its menus.
  virtual void update_shortcut() {}
  // Every main window whose file-list view exists, in use or spare, brings its thumbnail loader threads
  // to `filelist_threads_size`.
  virtual void update_threads_size() {}
  // Every main window in use rebuilds its player's list of audio outputs from the profile list.
  virtual void init_audio_outputs() {}
  // Every main window in use: the first output of its player named `old_name` takes `new_name`, then the
  // list is rebuilt.
  virtual void rename_audio_output(const std::wstring& old_name, const std::wstring& new_name) {}

  // Every main window of the list, spare and windows being built included, whose player view exists:
  // the view re-reads `player_ignore_exts`.
  virtual void update_ignore_exts() {}
  // Every main window in use rebuilds its player's filter-profile menus from the profile list.
  virtual void update_ds_filter_menu() {}
  // The name of the output that main window `wid`'s player marks as in use (the last marked one);
  // false when the window or its player's list does not exist or nothing is marked.
  virtual bool audio_output_in_use(int wid, std::wstring* name) { return false; }
  // The name of the filter profile main window `wid`'s player uses; false when it has no player view.
  virtual bool ds_filter_in_use(int wid, std::wstring* name) { return false; }

  // The indexes of the main windows in use, in the order of the list of main windows (spares and
  // windows being built are left out).
  virtual std::vector<int> in_use() { return {}; }
  // Main window `wid`'s player view puts `params` into its playing channel-divider outputs of that
  // profile. The body of an async operation; the view copies the record before it first waits.
  virtual void update_ch_div_params_async(int wid, const ch_div_params_t* params) {}
  // The 8 cached levels and the information text of main window `wid`'s playback when the output it uses
  // is the channel-divider profile `name`; false when it plays nothing or plays elsewhere.
  virtual bool get_ch_div_levels(int wid, const std::wstring& name, double* levels, std::wstring* info) {
    return false;
  }

  static main_windows_t* inst();
  // Puts `windows` in place (null: the one that tells nobody).
  static void set(main_windows_t* windows);

  virtual ~main_windows_t() = default;
};

}  // namespace g_t
