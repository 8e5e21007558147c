// The cancel bar's life, requests, placement, drawing and mouse. show, hide, change_dpi and on_move on
// the UI thread; the window's messages on the bar's thread.
#include "core/main_window/message_window.h"

#include <windowsx.h>

#include "core/base/cs.h"
#include "core/main_window/main_window.h"
#include "ui/device/device_loss.h"
#include "ui/device/draw.h"
#include "ui/device/language.h"
#include "ui/device/present.h"
#include "ui/device/step.h"

namespace g_t {

// Runs a cancel button in a window with its own thread, driven by a count of nested requests. show
// counts and arms a timer; when that fires, the bar's thread places and reveals the window if the
// request still stands. The last hide withdraws the request, stops the timer and posts a park
// message. The count, `requested`, `shown` and `dpi` cross threads and are changed under cs_t's
// lock, while `cancelled` is atomic so a working thread can read it without the lock. Hover
// changes go to the main window as posted messages.
message_window_t::message_window_t(main_window_t* mw) : thread_window_t(mw) {
  TRACE_ENTER();
  PROG(start());
}

// Stopped here rather than left to the base destructor, by which time this class's members and
// overrides, which the bar's thread uses, would be gone.
message_window_t::~message_window_t() { stop(); }

HWND message_window_t::create_window() {
  register_thread_window_class(L"message_window_t", IDC_ARROW, NULL_BRUSH);
  HWND h = create_thread_window(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"message_window_t", mw->get_handle(),
                                "handle.reset( ::CreateWindowEx( WS_EX_LAYERED|WS_EX_TOOLWINDOW , L\"message_window_t\", L\"\", WS_POPUP, "
                                "-10000, -10000, 16, 16, mw->handle, nullptr, ::GetModuleHandle( nullptr ), nullptr ) )");
  ::SetLayeredWindowAttributes(h, 0, 100, LWA_ALPHA);
  return h;
}

// The factory can be single-threaded because it is made, used and released on the bar's thread.
void message_window_t::on_created() {
  D2D1_FACTORY_OPTIONS opt = {};
  TRACE_AS(SUCCEEDED(::D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), &opt,
                                         d2d_factory.put_void())),
           "SUCCEEDED ( ::D2D1CreateFactory ( D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof( ID2D1Factory1 ), &opt, "
           "(void **)&d2d_factory ) )");
  make_render_target();
}

void message_window_t::make_render_target() {
  // At a fixed 96 DPI one drawing unit is one pixel, so paint can pass the client rectangle
  // unscaled.
  D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96, 96);
  TRACE_AS(SUCCEEDED(d2d_factory->CreateDCRenderTarget(&props, rt.put())),
           "SUCCEEDED ( d2d_factory->CreateDCRenderTarget( &props, &rt ) )");
}

void message_window_t::on_ended() {
  rt.reset();
  d2d_factory.reset();
}

void message_window_t::show(int) {
  lock_t lock(cs_t::inst());
  // Only the first of several nested requests arms the timer; later ones do not restart the 500
  // ms.
  if (++show_count == 1) {
    post_set_timer(show_timer, 500);
    requested = true;
  }
}

void message_window_t::hide() {
  lock_t lock(cs_t::inst());
  // After show, show, hide the count is 1 and the bar stays.
  if (--show_count != 0) return;
  // A click belongs to the requests just ended; left set, it would cancel the next operation at
  // its start.
  cancelled = false;
  // Must precede the parking: WM_WINDOWPOSCHANGED reads this flag to tell a parked bar from a
  // visible one, and a WM_TIMER already queued checks it too.
  requested = false;
  post_kill_timers(1u << show_timer);
  if (shown) {
    ::PostMessageW(hwnd(), message_park_message, 0, 0);
    shown = false;
  }
}

void message_window_t::change_dpi(int new_dpi) {
  lock_t lock(cs_t::inst());
  dpi = new_dpi;
  // This merely posts, so the bar is re-placed later on its own thread, with the DPI stored above.
  on_move();
}

void message_window_t::on_move() const { ::PostMessageW(hwnd(), message_move_message, 0, 0); }

void message_window_t::place() {
  RECT client = client_rect_on_screen(mw->get_handle());
  const int w = 160 * dpi / 96, h = 40 * dpi / 96;
  const int x = client.left + (client.right - client.left - w) / 2;
  // 25 * dpi / 96 is the busy indicator's height, so the bar's top meets the indicator's bottom.
  // In a client area from 0 to 600 at 96 DPI the indicator covers 287 to 312 and the bar starts at
  // 312.
  const int y = (client.top + client.bottom + 25 * dpi / 96) / 2;
  ::SetWindowPos(hwnd(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void message_window_t::paint() {
  HWND h = hwnd();
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  RECT client;
  ::GetClientRect(h, &client);
  // The bar's own target is lost with the device: it is made again and the bar drawn once more on it.
  for (int attempt = 0; attempt < 2 && rt && SUCCEEDED(rt->BindDC(dc, &client)); ++attempt) {
    rt->BeginDraw();
    fill_rect(rt.get(), &client, pressed, hover ? color_t::hover : color_t::back);
    // Any result other than a lost device ends the loop, and a second loss is not retried.
    if (!is_device_lost(device_calls.end_draw(rt.get()))) break;
    make_render_target();
  }
  // The text is drawn with GDI after EndDraw, since the DC target puts its pixels on the DC at
  // that point and would cover earlier text.
  HGDIOBJ old_font = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  const wchar_t* text = language_t::inst()->get_text(L"ESCキーでキャンセル");
  ::DrawTextW(dc, text, -1, &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  ::SelectObject(dc, old_font);
  ::EndPaint(h, &ps);
}

bool message_window_t::is_inside(LPARAM lparam) const {
  RECT client;
  ::GetClientRect(hwnd(), &client);
  // Under capture the cursor can be left of or above the bar; these macros keep the sign of such
  // coordinates.
  POINT p = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  return ::PtInRect(&client, p) != FALSE;
}

void message_window_t::set_hover(bool on) {
  // WM_MOUSEMOVE arrives repeatedly; this lets through one shadow message and one repaint per
  // change.
  if (hover == on) return;
  hover = on;
  if (on) {
    // TME_LEAVE tracking ends once it has reported, so it is requested again on each entry.
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd(), 0};
    ::TrackMouseEvent(&track);
  }
  ::PostMessageW(mw->get_handle(), message_shadow_message, on ? 1 : 0, 0);
  ::InvalidateRect(hwnd(), nullptr, FALSE);
}

LRESULT message_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND h = hwnd();
  switch (message) {
    case WM_TIMER:
      if (wparam == show_timer) {
        lock_t lock(cs_t::inst());
        ::KillTimer(h, show_timer);
        // Killing a timer does not remove a WM_TIMER already queued, so hide may have run before
        // this one is handled.
        if (requested) {
          place();
          ::InvalidateRect(h, nullptr, FALSE);
          ::SetLayeredWindowAttributes(h, 0, 200, LWA_ALPHA);
          shown = true;
        }
      }
      return 0;
    case WM_PAINT:
      paint();
      return 0;
    case WM_MOUSEMOVE:
      set_hover(is_inside(lparam));
      return 0;
    case WM_MOUSELEAVE:
      set_hover(false);
      return 0;
    case WM_LBUTTONDOWN:
      if (is_inside(lparam)) {
        pressed = true;
        ::SetCapture(h);
        ::InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      // A click counts when both press and release are inside. It is judged before ReleaseCapture,
      // whose WM_CAPTURECHANGED clears `pressed`.
      if (pressed && is_inside(lparam)) cancelled = true;
      pressed = false;
      ::ReleaseCapture();
      ::InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_CAPTURECHANGED:
      pressed = false;
      set_hover(false);
      ::InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      // The flag is copied so that the lock is not held during the SetWindowPos below.
      bool parked;
      {
        lock_t lock(cs_t::inst());
        parked = !requested;
      }
      // The parked bar stays just above its main window; asynchronous, as the UI thread may be busy.
      if (parked)
        ::SetWindowPos(mw->get_handle(), h, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
      break;
    }
    case message_move_message: {
      lock_t lock(cs_t::inst());
      if (shown) place();
      return 0;
    }
    case message_park_message:
      park();
      return 0;
    case WM_NCACTIVATE:
      // Passes the activation on so that the main window's caption is drawn active along with the
      // bar; SendNotifyMessage does not wait for the UI thread.
      if (wparam) ::SendNotifyMessageW(mw->get_handle(), WM_NCACTIVATE, wparam, 0);
      break;
  }
  return thread_window_t::on_message(message, wparam, lparam);
}

}  // namespace g_t
