// What a settings pane makes every main window in use do after it changed a setting they follow. The
// program with the main-window list puts its own loop in place; until then nothing is told. UI thread.
#pragma once
#include <string>

namespace g_t {

class main_windows_t {
 public:
  // Every main window in use rebuilds its metrics and fonts from the settings' `dpi` and face.
  virtual void change_dpi() {}
  // Every main window in use refreshes the shortcut texts of its menus.
  virtual void update_shortcut() {}
  // Every main window in use rebuilds its player's list of audio outputs from the profile list.
  virtual void init_audio_outputs() {}
  // Every main window in use: the first output of its player named `old_name` takes `new_name`, then the
  // list is rebuilt.
  virtual void rename_audio_output(const std::wstring& old_name, const std::wstring& new_name) {}

  static main_windows_t* inst();
  // Puts `windows` in place (null: the one that tells nobody).
  static void set(main_windows_t* windows);

  virtual ~main_windows_t() = default;
};

}  // namespace g_t
