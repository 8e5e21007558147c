// The settings window's extension-list pages: one ";"-separated list of extensions in a one-line edit
// field, stored as typed at every commit and then handed on to what follows the list. UI thread.
#pragma once
#include <windows.h>

#include <string>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_pain_exts_t : public config_pane_t {
 public:
  config_pain_exts_t(main_window_base_t* mw, HWND parent, const wchar_t* class_name,
                     std::wstring config_values_t::*setting);

  font_t font;  // never set: both controls keep the stock GUI font
  HWND ig_static = nullptr;
  HWND ig_edit = nullptr;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  // After every commit, changed or not: what follows the list rebuilds its copy.
  virtual void follow_up() = 0;

 private:
  std::wstring config_values_t::*setting;
};

// "プレイヤー" / "拡張子": `player_ignore_exts`; every player view re-reads it.
class config_pain_player_exts_t : public config_pain_exts_t {
 public:
  config_pain_player_exts_t(main_window_base_t* mw, HWND parent);

 protected:
  void follow_up() override;
};

// "Susieプラグイン" / "拡張子": `susie_archive_ignore_exts`; the file system rebuilds its list.
class config_pain_susie_exts_t : public config_pain_exts_t {
 public:
  config_pain_susie_exts_t(main_window_base_t* mw, HWND parent);

 protected:
  void follow_up() override;
};

}  // namespace g_t
