// The splitter bar: hover glow, dragging and painting. UI thread.
#include "ui/widgets/frame/splitter.h"

#include <utility>

#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

// Turns a mouse drag on a thin child window into a series of x positions for a callback, and
// lights the bar up while the pointer is over it. Button down captures the mouse and starts the
// drag; each move and the release report cursor_x(). Hover and drag are separate states: leaving
// ends the first, release or loss of capture the second.
v_splitter_t::v_splitter_t(main_window_base_t* mw, const wchar_t* class_name, const char* create_text,
                           std::function<void(int x)> sink)
    : mw(mw), sink_(std::move(sink)) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  window_class_t options;
  options.cursor = ::LoadCursorW(nullptr, IDC_SIZEWE);
  register_class(class_name, options);
  PROG_AS(create_text, TRACE_AS(handle.reset(::CreateWindowW(class_name, L"", WS_CHILD, 0, 0, 300, 100,
                                                             mw->get_handle(), nullptr, ::GetModuleHandleW(nullptr),
                                                             nullptr)),
                                create_text));
  rt = dx11_t::inst()->d2d_render_target.get();
  subclass();
}

// The glow goes back to its pool and is not deleted here.
v_splitter_t::~v_splitter_t() {
  release_glow();
  destroy();
}

void v_splitter_t::reset() {
  dragging = false;
  hover = false;
  release_glow();
}

void v_splitter_t::release_glow() {
  if (shadow) std::exchange(shadow, nullptr)->release();
}

// Measured against the frame, not taken from the message, because message coordinates are relative
// to the bar, which itself moves during the drag. The value is not clamped: left of the frame's
// client area it is negative.
int v_splitter_t::cursor_x() const {
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(mw->get_handle(), &p);
  return p.x;
}

LRESULT v_splitter_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      ::SetCapture(handle.get());
      dragging = true;
      break;
    case WM_MOUSEMOVE:
      if (dragging) {
        sink_(cursor_x());
        // Runs after the callback so that the glow is drawn around the bar's new place.
        if (shadow) shadow->update(handle.get(), mw->get_dpi(), 0);
      }
      if (!hover) {
        hover = true;
        track_leave();
        // The new glow is taken while any old one is still in use, so the pool cannot hand back
        // the same window and release_glow() cannot hide it.
        shadow_window_t* glow = shadow_window_t::attach(mw, nullptr, handle.get(), mw->get_dpi(), 255);
        release_glow();
        shadow = glow;
        ::InvalidateRect(handle.get(), nullptr, FALSE);
      }
      break;
    case WM_LBUTTONUP:
      if (dragging) {
        // Cleared before the last report and before ReleaseCapture, which sends WM_CAPTURECHANGED
        // straight back to this window.
        dragging = false;
        sink_(cursor_x());
      }
      ::ReleaseCapture();
      break;
    // Losing the capture ends the drag with no further report, so the last reported position
    // stands.
    case WM_CAPTURECHANGED:
      dragging = false;
      break;
    case WM_MOUSELEAVE:
      release_glow();
      hover = false;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_PAINT:
      paint_direct([this](ID2D1RenderTarget* target, const RECT& client) {
        // The brushes are fetched from the device at each paint and not kept in the bar.
        dx11_t* device = dx11_t::inst();
        fill_rect(target, &client, hover ? device->d2d_hover_brush.get() : device->d2d_face_brush.get());
      });
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
