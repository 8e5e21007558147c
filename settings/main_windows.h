// What a settings pane makes every main window in use do after it changed a setting they follow. The
// program with the main-window list puts its own loop in place; until then nothing is told. UI thread.
#pragma once

namespace g_t {

class main_windows_t {
 public:
  // Every main window in use rebuilds its metrics and fonts from the settings' `dpi` and face.
  virtual void change_dpi() {}
  // Every main window in use refreshes the shortcut texts of its menus.
  virtual void update_shortcut() {}

  static main_windows_t* inst();
  // Puts `windows` in place (null: the one that tells nobody).
  static void set(main_windows_t* windows);

  virtual ~main_windows_t() = default;
};

}  // namespace g_t
