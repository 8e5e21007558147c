// The wait overlay of an image-viewer view: a layered black window over the view while the pictures of
// the shown spread are not ready, clear at first and dimming the view after 500 ms. UI thread.
#pragma once
#include <windows.h>

#include <string>

#include "core/base/handles.h"
#include "ui/device/font.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

class viewer_view_t::wait_window_t {
 public:
  static constexpr UINT_PTR dim_timer_id = 1;
  static constexpr UINT dim_delay_ms = 500;
  static constexpr BYTE dim_alpha = 50;

  explicit wait_window_t(viewer_view_t* view);
  ~wait_window_t();
  wait_window_t(const wait_window_t&) = delete;
  wait_window_t& operator=(const wait_window_t&) = delete;

  // Places the overlay over the view's client area, clear; it dims after 500 ms.
  void wait();
  // Moves it out of sight.
  void unwait();
  // While shown: onto the view again after the view moved or changed its size.
  void follow_view();
  // The main window's old name for unwait.
  void hide() { unwait(); }
  void set_text(const wchar_t* text);

  window_t handle;
  viewer_view_t* view;
  HWND focus = nullptr;
  font_t font;
  int font_height = 0;
  std::wstring text;
  int dpi = 96;
  int width_metric = 100, height_metric = 30;
  bool shown = false;

 private:
  void place_over_view();
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
};

}  // namespace g_t
