// The image viewer's wait overlay. UI thread.
#include "viewer/view/wait_window.h"

#include <commctrl.h>

#include "core/async/set_focus.h"
#include "core/base/trace.h"
#include "core/async/message_loop.h"
#include "ui/widgets/popup_messages.h"

namespace g_t {

// Runs a black, click-through popup that covers the view while it waits. The window is created
// off-screen and stays visible to the system; wait() and unwait() move it in and out, and the
// shown flag records which of the two holds. Dimming happens in two stages: wait() makes the
// window fully transparent and starts a timer, and the timer message in on_message raises the
// opacity. Messages reach the object through a window subclass that carries its pointer.
viewer_view_t::wait_window_t::wait_window_t(viewer_view_t* view) : view(view) {
  TRACE_ENTER();
  WNDCLASSEXW winc = {sizeof winc};
  winc.style = CS_HREDRAW | CS_VREDRAW;
  winc.lpfnWndProc = ::DefWindowProcW;
  winc.hInstance = ::GetModuleHandleW(nullptr);
  winc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  winc.hCursor = ::LoadCursorW(nullptr, IDC_WAIT);
  winc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  // Another view registers the same name again. That call fails, and its window is made from the
  // class already registered.
  winc.lpszClassName = L"viewer_t_wait_window_t";
  ::RegisterClassExW(&winc);
  // WS_POPUP turns the parent argument into an owner, so the overlay is not clipped to the view
  // and is placed in screen coordinates.
  TRACE ( handle.reset( ::CreateWindowEx( WS_EX_LAYERED|WS_EX_TOOLWINDOW|WS_EX_TRANSPARENT, L"viewer_t_wait_window_t", L"", WS_POPUP, -10000, -10000, 16, 16, view->handle.get(), nullptr, ::GetModuleHandle( nullptr ), nullptr ) ) );
  ::SetLayeredWindowAttributes(handle.get(), 0, 100, LWA_ALPHA);
  ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  // Shown once, out of sight: wait() only moves it.
  ::ShowWindow(handle.get(), SW_SHOWNA);
  HDC dc = ::GetDC(handle.get());
  RECT client;
  ::GetClientRect(handle.get(), &client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::ReleaseDC(handle.get(), dc);
}

// The subclass goes first, so messages sent while the window is destroyed no longer reach this
// object.
viewer_view_t::wait_window_t::~wait_window_t() {
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  handle.reset();
}

// A repeated call returns at once and so does not restart the delay. The opacity is cleared before
// the move, since an earlier wait may have left the window dimmed.
void viewer_view_t::wait_window_t::wait() {
  if (shown) return;
  ::SetLayeredWindowAttributes(handle.get(), 0, 0, LWA_ALPHA);
  place_over_view();
  ::InvalidateRect(handle.get(), nullptr, TRUE);
  ::SetTimer(handle.get(), dim_timer_id, dim_delay_ms, nullptr);
  shown = true;
}

// The two mapped points are the rectangle's corners, turned from the view's client coordinates
// into the screen coordinates a popup needs.
void viewer_view_t::wait_window_t::place_over_view() {
  RECT client;
  ::GetClientRect(view->handle.get(), &client);
  ::MapWindowPoints(view->handle.get(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::MoveWindow(handle.get(), client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

void viewer_view_t::wait_window_t::follow_view() {
  if (shown) place_over_view();
}

void viewer_view_t::wait_window_t::unwait() {
  if (!shown) return;
  // The timer is stopped as well, so a wait shorter than the delay ends without dimming.
  shown = false;
  ::KillTimer(handle.get(), dim_timer_id);
  ::MoveWindow(handle.get(), -10000, -10000, 1, 1, FALSE);
}

void viewer_view_t::wait_window_t::set_text(const wchar_t* new_text) {
  // A std::wstring cannot be assigned a null pointer, so null becomes empty text.
  text = new_text ? new_text : L"";
  ::InvalidateRect(handle.get(), nullptr, TRUE);
}

LRESULT CALLBACK viewer_view_t::wait_window_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam,
                                                             UINT_PTR, DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<wait_window_t*>(self)->on_message(message, wparam, lparam); });
}

LRESULT viewer_view_t::wait_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // Looked up for each message, because the view can be moved under another parent.
  HWND main_window = ::GetAncestor(view->handle.get(), GA_ROOT);
  if (LRESULT result; answer_popup_message(main_window, message, wparam, &result)) return result;
  switch (message) {
    case WM_TIMER:
      // SetTimer repeats until it is killed, so the first tick ends it. Opacity 50 of 255 is about
      // a fifth.
      if (wparam == dim_timer_id) {
        ::KillTimer(handle.get(), dim_timer_id);
        ::SetLayeredWindowAttributes(handle.get(), 0, dim_alpha, LWA_ALPHA);
        return 0;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      // The main window stays directly below the overlay.
      if (main_window)
        ::SetWindowPos(main_window, handle.get(), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      break;
    case WM_SETFOCUS:
      // wparam is the window that lost the focus, or null. It is kept so that WM_KILLFOCUS can
      // hand the focus back to it.
      focus = reinterpret_cast<HWND>(wparam);
      break;
    case WM_KILLFOCUS:
      if (focus) set_focus_t::set_focus(focus);
      break;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

}  // namespace g_t
