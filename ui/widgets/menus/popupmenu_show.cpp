// Pop-up menu: the window's life, placement, non-modal and modal display, hiding and submenus. UI thread.
#include <windows.h>

#include <algorithm>

#include "core/async/message_loop.h"
#include "core/base/ol_windows.h"
#include "core/base/trace.h"
#include "ui/device/step.h"
#include "ui/widgets/menus/popupmenu.h"

namespace g_t {

POINT place_popup(const RECT& r, SIZE size, const RECT& work, int margin, bool side) {
  // The left and top edges are not compared: a flipped menu only keeps its margin from them.
  POINT p = side ? POINT{r.right, r.top} : POINT{r.left, r.bottom};
  if (p.x + size.cx > work.right) p.x = std::max(work.left + margin, (side ? r.left : r.right) - size.cx);
  if (p.y + size.cy > work.bottom) p.y = std::max(work.top + margin, (side ? r.bottom : r.top) - size.cy);
  return p;
}

void popupmenu_t::create_window() {
  TRACE_ENTER();
  if (handle) destroy_window();
  // Made when the menu is shown, not while a window is built: no start-up steps.
  window_class_t options;
  options.listed = false;
  register_class(L"popupmenu_t", options);
  TRACE_AS(handle.reset(::CreateWindowExW(WS_EX_TOOLWINDOW, L"popupmenu_t", L"", WS_POPUP, 0, 0, 10, 10,
                                          mw->get_handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr)),
           "handle.reset( ::CreateWindowEx( WS_EX_TOOLWINDOW, L\"popupmenu_t\", L\"\", WS_POPUP, 0, 0, 10, 10, "
           "mw->handle, nullptr, ::GetModuleHandle( nullptr ), nullptr ) )");
  ol_windows_t::inst()->attach(handle.get());
  message_hook_mgr_t::inst()->attach(this);
  registered_ = true;
  subclass(false);
  last_x = last_y = no_position;
  update();
}

void popupmenu_t::unregister() {
  if (!registered_) return;
  registered_ = false;
  message_hook_mgr_t::inst()->detach(this);
  ol_windows_t::inst()->detach(handle.get());
}

void popupmenu_t::destroy_window() {
  unregister();
  destroy();
}

void popupmenu_t::show_at(HWND new_owner, const RECT& r, bool side, HWND focus, int show_command) {
  owner = new_owner;
  create_window();
  prev_focus = focus;
  hover = -1;
  active = true;
  RECT client;
  ::GetClientRect(handle.get(), &client);
  MONITORINFO monitor = {sizeof(monitor)};
  ::GetMonitorInfoW(::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &monitor);
  const POINT p = place_popup(r, {client.right, client.bottom}, monitor.rcWork, scale(10), side);
  ::SetWindowPos(handle.get(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(handle.get(), show_command);
}

void popupmenu_t::popup(HWND new_owner, int x, int y, HWND focus) {
  RECT r = {x, y, x, y};
  popup(new_owner, &r, false, focus);
}

void popupmenu_t::popup(HWND new_owner, RECT* r, bool side, HWND focus) {
  if (items.empty()) return;
  if (handle) hide();
  show_at(new_owner, *r, side, focus, SW_SHOWNA);
}

int popupmenu_t::popup_block(HWND new_owner, RECT* r, bool, HWND focus) {
  TRACE_ENTER();
  if (items.empty()) return -1;
  if (handle) hide();
  show_at(new_owner, *r, false, focus, SW_SHOW);
  modal_t modal;
  set_modal(&modal, 1);
  // Every way out, an exception included, leaves the tree outside the loop before the final hide, so
  // that a later non-modal use of the menu never answers a loop that has ended.
  struct closing_t {
    popupmenu_t* menu;
    ~closing_t() {
      menu->set_modal(nullptr, 0);
      menu->hide();
    }
  } closing{this};
  message_hook_mgr_t* hooks = message_hook_mgr_t::inst();
  MSG msg;
  while (!modal.done) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // A quit this menu did not post (its answers never are one): dismissed, and the quit goes on to
      // the loops outside.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      return -1;
    }
    hooks->dispatch(&msg);
    if (!hooks->handled) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    rethrow_parked_exception();
  }
  return modal.answer;
}

void popupmenu_t::set_modal(modal_t* modal, int depth) {
  modal_ = modal;
  level = modal ? depth : 0;
  for (item_t& item : items)
    if (item.sub) item.sub->set_modal(modal, depth + 1);
}

void popupmenu_t::end_modal(int answer) {
  if (!modal_ || modal_->done) return;
  modal_->answer = answer;
  modal_->done = true;
}

void popupmenu_t::hide() {
  if (hiding_) return;  // hiding the active menu moves the focus, which may ask for a hide again
  hiding_ = true;
  for (item_t& item : items)
    if (item.sub) item.sub->hide();
  sub_open = false;
  hover = -1;
  if (level == 1) end_modal(-1);
  active = false;
  if (handle && ::IsWindowVisible(handle.get())) {
    ::ShowWindow(handle.get(), SW_HIDE);
    prev_focus = nullptr;
    if (owner) ::PostMessageW(owner, menu_hidden_message, 0, 0);
  }
  destroy_window();
  hiding_ = false;
}

void popupmenu_t::show_submenu(int index) {
  RECT r = {0, get_y(index), 0, get_y(index) + get_stride(index)};
  RECT client;
  ::GetClientRect(handle.get(), &client);
  r.right = client.right;
  ::MapWindowPoints(handle.get(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (i != index && items[i].sub) items[i].sub->hide();
  if (popupmenu_t* sub = items[index].sub) {
    sub->popup(handle.get(), &r, true, nullptr);
    sub_open = true;
  }
}

void popupmenu_t::choose(int id) {
  if (level != 0) {
    end_modal(id);
    level = 0;
    hide();
    return;
  }
  // The owner may delete the menu when the command arrives: nothing of it is touched afterwards.
  forward_command(id, 0);
}

void popupmenu_t::forward_command(WPARAM wparam, LPARAM lparam) {
  hide();
  if (owner) {
    ::SendMessageW(owner, WM_COMMAND, wparam, lparam);
  } else if (level != 0) {
    end_modal(static_cast<int>(wparam));
    level = 0;
  } else {
    ::SendMessageW(mw->get_handle(), WM_COMMAND, wparam, lparam);
  }
}

}  // namespace g_t
