// Fading one-line tooltips with a glow, shared per main window: one window for the toolbars (quick
// repeat) and one for every other window. UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ui/device/font.h"
#include "ui/widgets/main_window_base.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/window.h"

namespace g_t {

class tooltips_impl_t : public toolkit_window_t {
 public:
  tooltips_impl_t(main_window_base_t* mw, HWND owner);
  ~tooltips_impl_t() override;

  void popup(const wchar_t* text, int x, int y, int delay_ms, bool at_cursor);
  void hide();
  // Font height 18 and margin 3, at `new_dpi`.
  void change_dpi(int new_dpi) override;

  // Every live tooltip window of the process.
  static std::vector<tooltips_impl_t*>& list();

  main_window_base_t* mw;
  HWND owner;  // kept, not used for drawing
  font_t font;
  std::wstring text;
  int margin = 3;
  RECT anchor = {};        // screen: a point, or the cursor's box
  bool at_cursor = false;  // whether the anchor is the cursor's box
  BYTE alpha = 10;
  shadow_window_t* shadow = nullptr;  // the glow while shown
  DWORD fade_start = 0;
  bool quick_repeat = false;  // set at creation by the toolbars
  bool shown = false;         // a tooltip has been shown; cleared by the owner
  int ref_count = 1;

  static constexpr UINT_PTR delay_timer = 1, fade_timer = 2;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void place_and_show();
  // Applies `alpha` to the tooltip and its glow.
  void show();
  void paint();
  void fade_step();
};

// A counted reference to the shared tooltip of a main window.
class tooltips_t {
 public:
  // Takes the tooltip of `mw` with the same `quick_repeat`, making it when there is none.
  tooltips_t(main_window_base_t* mw, HWND owner, bool quick_repeat = false);
  ~tooltips_t();
  tooltips_t(const tooltips_t&) = delete;
  tooltips_t& operator=(const tooltips_t&) = delete;

  // Shows `text` after `delay_ms` with its top-left corner at the screen point (x, y) or, with
  // `at_cursor`, just below the mouse cursor.
  void popup(const wchar_t* text, int x, int y, int delay_ms, bool at_cursor) {
    impl->popup(text, x, y, delay_ms, at_cursor);
  }
  // Hides it and cancels a pending show.
  void hide() { impl->hide(); }
  void change_dpi(int dpi) { impl->change_dpi(dpi); }

  // Places every tooltip window among the topmost windows (or among the others), without moving, sizing
  // or activating it; tooltip windows made later while it is on are made topmost too.
  static void set_topmost(bool on);

  tooltips_impl_t* impl;
};

}  // namespace g_t
