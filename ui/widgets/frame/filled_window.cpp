// A child window filled with one theme colour. UI thread.
#include "ui/widgets/frame/filled_window.h"

#include "ui/device/draw.h"

namespace g_t {

// Creates a child window under the caller's class name and paints its whole client area in the
// colour given at construction, which is stored before the window is created; other messages get
// the default handling.
filled_window_t::filled_window_t(const wchar_t* name, HWND parent, int window_index, color_t color,
                                 const window_class_t& options)
    : color(color) {
  wid = window_index;
  create_child(name, parent, options);
}

LRESULT filled_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    paint_direct([this](ID2D1RenderTarget* target, const RECT& client) { fill_rect(target, &client, false, color); });
    return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
