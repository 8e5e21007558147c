// The fly-out host: showing and ending a fly-out, the pointer rules and its window. UI thread.
#include "core/main_window/main_window_popup.h"

#include <utility>

#include "core/async/wid_scope.h"
#include "core/base/ol_windows.h"
#include "core/base/text_utils.h"
#include "core/main_window/main_window.h"
#include "ui/device/device_loss.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"
#include "ui/widgets/frame/pin_button.h"
#include "ui/widgets/window.h"
#include "core/async/message_loop.h"
#include "ui/widgets/popup_messages.h"

namespace g_t {

namespace {

// A null window holds no point. The client rectangle is mapped to the screen as two points, and
// PtInRect leaves out its right and bottom edges.
bool in_client(HWND window, POINT screen) {
  if (!window) return false;
  RECT r;
  ::GetClientRect(window, &r);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return ::PtInRect(&r, screen);
}

}  // namespace

main_window_popup_t::main_window_popup_t(main_window_t* mw) : mw(mw) {
  TRACE_ENTER();
  rt = dx11_t::inst()->d2d_render_target.get();
  toolkit_window_t::register_class(L"main_window_popup_t", {});
  // Created off the screen as a popup owned by the main window, so it stays above it;
  // WS_EX_NOACTIVATE keeps a click on it from activating it.
  PROG_TRACE(handle.reset(::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"main_window_popup_t", L"",
                                            WS_POPUP | WS_CLIPCHILDREN, -10000, -10000, 16, 16, mw->get_handle(),
                                            nullptr, ::GetModuleHandleW(nullptr), nullptr)),
             "handle.reset( ::CreateWindowEx( WS_EX_TOOLWINDOW|WS_EX_NOACTIVATE, L\"main_window_popup_t\", L\"\", "
             "WS_POPUP|WS_CLIPCHILDREN, -10000, -10000, 16, 16, mw->handle, nullptr, ::GetModuleHandle( nullptr ), "
             "nullptr ) )");
  PROG(ol_windows_t::inst()->attach(handle.get()));
  PROG(message_hook_mgr_t::inst()->attach(this));
  PROG(::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this)));
  PROG(mw->popup_windows.push_back(handle.get()));
}

main_window_popup_t::~main_window_popup_t() {
  // The hook and the subclass both hold a raw pointer to this object, so they go before the window
  // does; messages sent while it is destroyed then no longer reach on_message.
  message_hook_mgr_t::inst()->detach(this);
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  release_shadow();
  ol_windows_t::inst()->detach(handle.get());
  handle.reset();
}

void main_window_popup_t::release_shadow() {
  if (shadow) std::exchange(shadow, nullptr)->release();
}

void main_window_popup_t::popup(HWND new_child, int x, int y, int w, int h, int new_side) {
  // A fly-out still showing has to end first: child and old_parent are about to be overwritten,
  // and hide needs the old values to give that pane back.
  hide(nullptr);
  child = new_child;
  side = new_side;
  old_parent = ::GetParent(new_child);
  ::SetParent(new_child, handle.get());
  const int s = mw->split_width;
  // The host is wider than the pane by the drag strip, yet the pane keeps its requested place on
  // the screen. With x 100, w 300 and s 4, a right edge gives a host at 100, 304 wide; a left edge
  // gives one at 96, 304 wide, with the pane at 4 inside it.
  int host_x = x, host_w = w;
  if (side == popup_edge_right) {
    host_w = w + s;
  } else if (side == popup_edge_left) {
    host_x = x - s;
    host_w = w + s;
  }
  ::SetWindowPos(new_child, nullptr, side == popup_edge_left ? s : 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(new_child, SW_SHOW);
  ::SetWindowPos(handle.get(), nullptr, host_x, y, host_w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  shadow_window_t* glow = shadow_window_t::attach(mw, nullptr, handle.get(), dpi, 255);
  release_shadow();
  shadow = glow;
}

// `except` decides only whether the pane is hidden; it goes back to its old parent either way.
// Does nothing without a child or while locked.
void main_window_popup_t::hide(HWND except) {
  if (!child || locked) return;
  if (child != except) ::ShowWindow(child, SW_HIDE);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  HDC dc = ::GetDC(handle.get());
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::ReleaseDC(handle.get(), dc);
  ::SetWindowPos(handle.get(), nullptr, -10000, -10000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Cleared before the calls below, so that a nested hide or place_child sees no child and
  // returns.
  HWND shown = std::exchange(child, nullptr);
  ::SetParent(shown, old_parent);
  mw->end_popup(shown);
  release_shadow();
  for (shadow_window_t* glow : shadow_window_t::sw_list())
    if (glow->mw == mw) ::ShowWindow(glow->hwnd(), SW_HIDE);
}

bool main_window_popup_t::is_inner(int x, int y) const {
  // A press begun inside makes the whole screen count as inside, so a drag beyond the host does
  // not end the fly-out.
  if (locked || pressed) return true;
  POINT p = {x, y};
  return in_client(handle.get(), p) || in_client(mw->tree_pin->hwnd(), p) || in_client(mw->playlist_pin->hwnd(), p);
}

void main_window_popup_t::change_dpi(int new_dpi) {
  dpi = new_dpi;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void main_window_popup_t::reset() {
  // hide returns at once while locked, so the lock has to go first.
  locked = false;
  pressed = false;
  hide(nullptr);
  inner = true;
  ::KillTimer(handle.get(), leave_timer);
}

void main_window_popup_t::message_hook(MSG* msg) {
  if (!child) return;
  wid_scope_t scope(mw->id);
  POINT cursor;
  ::GetCursorPos(&cursor);
  if (msg->message == WM_LBUTTONDOWN) pressed = is_inner(cursor.x, cursor.y);
  // The press ends before the point is tested again, so a drag released outside is judged by where
  // the pointer is.
  if (msg->message == WM_LBUTTONUP) pressed = false;
  bool inside = is_inner(cursor.x, cursor.y);
  if (is_mouse_message(msg->message) && !inside) hide(nullptr);
  // Only a crossing touches the timer. Setting it on each message outside would restart the 500 ms
  // every time and could keep the fly-out open.
  if (inside == inner) return;
  inner = inside;
  if (inside)
    ::KillTimer(handle.get(), leave_timer);
  else
    ::SetTimer(handle.get(), leave_timer, 500, nullptr);
}

LRESULT CALLBACK main_window_popup_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                    DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<main_window_popup_t*>(self)->on_message(message, wparam, lparam); });
}

void main_window_popup_t::place_child() {
  if (!child) return;
  RECT client;
  ::GetClientRect(handle.get(), &client);
  const int s = mw->split_width;
  // Takes the strip off again: a client 304 wide with s 4 leaves the pane 300, starting at 4 with
  // a left edge and at 0 with a right one.
  int x = side == popup_edge_left ? s : 0;
  int w = client.right - (side == popup_no_edge ? 0 : s);
  ::SetWindowPos(child, nullptr, x, 0, w, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void main_window_popup_t::paint() {
  PAINTSTRUCT ps;
  // Needed even without an edge: it validates the update region, and WM_PAINT would keep coming
  // otherwise.
  HDC dc = ::BeginPaint(handle.get(), &ps);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  const int s = mw->split_width;
  if (side != popup_no_edge) {
    RECT strip = side == popup_edge_right ? RECT{client.right - s, 0, client.right, client.bottom}
                                          : RECT{0, 0, s, client.bottom};
    rt = dx11_t::inst()->d2d_render_target.get();  // the device may have been built again since
    // The DC belongs to this paint alone, so the target is bound anew each time and drawing ends
    // before EndPaint.
    rt->BindDC(dc, &client);
    rt->BeginDraw();
    rt->SetTransform(D2D1::Matrix3x2F::Identity());
    fill_rect(rt, &strip, get_def_rt_brush(false, color_t::face));
    end_draw(rt);
  }
  ::EndPaint(handle.get(), &ps);
}

LRESULT main_window_popup_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND host = handle.get();
  const int s = mw->split_width;
  if (LRESULT result; answer_popup_message(mw->get_handle(), message, wparam, &result)) return result;
  switch (message) {
    case WM_NCHITTEST: {
      // Screen coordinates are signed: left of the main monitor x may be -100, which LOWORD alone
      // would turn into 65436.
      POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      ::ScreenToClient(host, &p);
      RECT client;
      ::GetClientRect(host, &client);
      // These codes let the default window procedure resize the borderless host by its strip; the
      // WM_SIZE that follows moves the pane along.
      if (side == popup_edge_right && p.x > client.right - s && p.x < client.right) return HTRIGHT;
      if (side == popup_edge_left && p.x >= 0 && p.x < s) return HTLEFT;
      return HTCLIENT;
    }
    case WM_TIMER:
      hide(nullptr);
      ::KillTimer(host, leave_timer);
      return 0;
    case WM_SIZE:
      place_child();
      if (shadow) shadow->update(host, dpi, 0);
      break;
    case WM_PAINT:
      paint();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      // The strip is added so that the limits hold for the pane: at 144 dpi with s 6 the host may
      // be 156 to 606 wide, the pane 150 to 600.
      info->ptMinTrackSize.x = 100 * dpi / 96 + s;
      info->ptMaxTrackSize.x = 400 * dpi / 96 + s;
      return 0;
    }
  }
  return ::DefSubclassProc(host, message, wparam, lparam);
}

}  // namespace g_t
