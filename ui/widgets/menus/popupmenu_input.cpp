// Pop-up menu: the window's messages, the mouse, the keys and closing by the message hook. UI thread.
#include <windows.h>
#include <windowsx.h>

#include <utility>

#include "core/base/text_utils.h"
#include "ui/widgets/menus/popupmenu.h"

namespace g_t {

LRESULT popupmenu_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEMOVE: mouse_move(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); break;
    case WM_MOUSELEAVE:
      hover = -1;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_LBUTTONUP: {
      const int i = hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      // Separators, disabled rows and rows that open a submenu choose nothing.
      if (i >= 0 && i < static_cast<int>(items.size()) && items[i].state != -1 && items[i].id != -1 &&
          !items[i].sub) {
        choose(items[i].id);
        return 0;  // the window is gone, and the owner may have deleted the menu
      }
      break;
    }
    case WM_COMMAND: forward_command(wparam, lparam); return 0;
    case WM_SHOWWINDOW:
      if (wparam) {
        shadow_window_t* glow = shadow_window_t::attach(mw, mw->get_handle(), handle.get(), dpi, 255);
        if (shadow) shadow->release();
        shadow = glow;
      } else if (shadow) {
        std::exchange(shadow, nullptr)->release();
      }
      break;
    case WM_SIZE: resize_back_buffer(back_dc); break;
    case WM_KILLFOCUS:
      if (!wparam) {
        // The focus left the program's windows.
        HWND to = owner;
        hide();
        if (to) ::SendMessageW(to, WM_KILLFOCUS, 0, 0);
        return 0;
      }
      break;
    case WM_NCACTIVATE:
      // The frame keeps its active caption while a modal menu has the activation.
      if (wparam) ::SendMessageW(mw->get_handle(), WM_NCACTIVATE, wparam, 0);
      break;
    case menu_hidden_message: sub_open = false; break;
    case WM_NCDESTROY:
      // Destroyed with its owner: the registrations go with the window, and a modal display is over.
      if (level == 1) end_modal(-1);
      active = false;
      unregister();
      if (shadow) std::exchange(shadow, nullptr)->release();
      break;
    case WM_PAINT: paint(); return 0;
  }
  return default_message(message, wparam, lparam);
}

void popupmenu_t::mouse_move(int x, int y) {
  if (x == last_x && y == last_y) return;
  const int i = hit_test(x, y);
  if (i != hover) {
    hover = i;
    track_leave();
    ::InvalidateRect(handle.get(), nullptr, FALSE);
    // Hovering a row opens its submenu and closes the others.
    if (i != -1) show_submenu(i);
  }
  last_x = x;
  last_y = y;
}

void popupmenu_t::on_mw_keydown(WPARAM key, LPARAM flags) {
  const int count = static_cast<int>(items.size());
  switch (key) {
    case VK_RETURN: {
      const bool repeated = (flags & (1 << 30)) != 0;
      if (repeated || hover < 0 || hover >= count) return;
      const item_t& item = items[hover];
      if (item.sub) {
        show_submenu(hover);
      } else if (item.id != -1 && item.state != -1) {
        choose(item.id);
        return;  // the owner may have deleted the menu
      }
      hover = -1;
      break;
    }
    case VK_LEFT: hide(); break;
    case VK_UP:
      if (hover < 0) hover = 0;
      for (int step = 0; step < count; ++step) {
        hover = (hover + count - 1) % count;
        if (items[hover].id != -1) break;
      }
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case VK_DOWN:
      for (int step = 0; step < count; ++step) {
        hover = (hover + 1) % count;
        if (items[hover].id != -1) break;
      }
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case VK_RIGHT:
      if (hover != -1) show_submenu(hover);
      break;
  }
}

void popupmenu_t::message_hook(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    // Only the deepest shown menu reacts.
    bool sub_visible = false;
    for (const item_t& item : items)
      if (item.sub && item.sub->handle && ::IsWindowVisible(item.sub->handle.get())) sub_visible = true;
    if (!sub_open && handle && ::IsWindowVisible(handle.get()) && !sub_visible)
      on_mw_keydown(msg->wParam, msg->lParam);
    return;
  }
  if (msg->message == WM_KILLFOCUS && reinterpret_cast<HWND>(msg->wParam) != handle.get()) {
    hide();
    return;
  }
  // Clicks on the owner are left to it, so that a menu bar title can toggle its menu.
  if (active && is_mouse_message(msg->message) && msg->hwnd != handle.get() && !(owner && msg->hwnd == owner) &&
      !is_child(msg->hwnd))
    hide();
}

void popupmenu_t::on_kill_focus_hook(HWND focus) {
  if (!is_own(focus)) hide();
}

}  // namespace g_t
