// Menu bar: the window's messages, mouse, keys and painting. UI thread.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>

#include "core/async/set_focus.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/widgets/menus/menubar.h"

namespace g_t {

// Turns the bar window's messages into changes of the highlighted title and the open menu, which
// paint then shows. A title opened by the mouse takes precedence over the highlighted one.
// Commands chosen in the menus arrive here and go on to the main window's frame, after which the
// selection ends.
LRESULT menubar_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEMOVE: mouse_move(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); break;
    case WM_MOUSELEAVE:
      hot = -1;
      release_glow();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_LBUTTONDOWN: left_button_down(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); break;
    case WM_LBUTTONUP:
      // A release over the open title keeps it, so later moves still switch menus. Elsewhere only
      // the mark is cleared; the menu is not hidden here.
      if (hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)) != open) open = -1;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_KEYDOWN:
      if (!popup_open) key_down(wparam);  // an open menu takes the keys through its hook
      break;
    case WM_COMMAND:
      ::PostMessageW(mw->get_handle(), WM_COMMAND, wparam, lparam);
      // The command was posted, not sent, so the selection is over and any saved focus is back
      // before the main window handles it.
      end_select();
      break;
    case WM_KILLFOCUS:
      // A null wparam names no window taking the focus, as when another program is activated.
      // Focus passing to a named window, such as a menu, leaves the selection running.
      if (!wparam && !alt_mode) {
        hide_popup();
        end_select();
      }
      break;
    case end_select_message: end_select(); break;
    case menu_hidden_message:
      // Sliding to another title hides one menu and shows the next before this notice arrives.
      popup_open =
          std::any_of(items.begin(), items.end(), [](const item_t& item) { return item.pm && item.pm->active; });
      break;
    case WM_SIZE: resize_back_buffer(back_dc); break;
    case WM_PAINT: paint(); return 0;
  }
  return default_message(message, wparam, lparam);
}

void menubar_t::mouse_move(int x, int y) {
  // Windows can send a move without any motion, for example when a window under the pointer
  // vanishes. Acting on it would undo a highlight set with the arrow keys.
  if (x == last_x && y == last_y) return;
  const int i = hit_test(x, y);
  // Sliding across the titles with a menu open switches menus; leaving the titles keeps it.
  if (open != -1 && i != -1 && i != open) {
    hide_popup();
    show_popup(i);
    open = i;
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  if (i != hot) {
    hot = i;
    if (!glow_around(i)) release_glow();
    track_leave();
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  last_x = x;
  last_y = y;
}

void menubar_t::left_button_down(int x, int y) {
  const int i = hit_test(x, y);
  if (i == -1) {
    open = -1;
    hide_popup();
    end_select();
  } else if (open == -1) {
    if (alt_mode) do_alt(nullptr);  // leaves the keyboard selection
    begin_select();
    // Read after do_alt has given the focus back and before the bar takes it; otherwise end_select
    // would later return the focus to the bar itself.
    saved_focus = ::GetFocus();
    set_focus_t::set_focus(handle.get());
    open = i;
    show_popup(i);
  } else {
    // A second click on the titles closes the menu.
    open = -1;
    // The selection goes on and the focus returns to the bar, so the arrow keys then move between
    // the titles.
    hide_popup();
  }
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void menubar_t::key_down(WPARAM key) {
  const int count = static_cast<int>(items.size());
  switch (key) {
    // Wraps at both ends: with three titles, Left from 0 or from no highlight (-1) goes to 2, and
    // Right from 2 goes to 0.
    case VK_LEFT: hot = hot <= 0 ? count - 1 : hot - 1; break;
    case VK_RIGHT: hot = hot + 1 >= count ? 0 : hot + 1; break;
    // Leaves `open` at -1, so the title keeps the hover colour and sliding the mouse along the bar
    // does not switch this menu.
    case VK_DOWN: show_popup(hot); return;
    default: return;
  }
  glow_around(hot);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void menubar_t::paint() {
  dx11_t* dx = dx11_t::inst();
  paint_back_buffered(
      back_dc,
      [&](ID2D1RenderTarget* target, const RECT& client) {
        fill_rect(target, &client, dx->d2d_back_brush.get());
        RECT title;
        get_rect(open == -1 ? hot : open, &title);
        if (!::IsRectEmpty(&title))
          fill_rect(target, &title, (open == -1 ? dx->d2d_hover_brush : dx->d2d_hover_d_brush).get());
      },
      [&](HDC dc, const RECT& client) {
        HGDIOBJ old_font = ::SelectObject(dc, font.get());
        const int old_mode = ::SetBkMode(dc, TRANSPARENT);
        const COLORREF old_color = ::SetTextColor(dc, RGB(255, 255, 255));
        int x = 0;
        for (const item_t& item : items) {
          // Uses the same widths and padding as update, so the text fits exactly and lies inside
          // the area hit_test assigns to its title.
          RECT text = {x + pad_x, pad_y, x + item.width - pad_x, client.bottom - pad_y};
          ::DrawTextW(dc, item.title.c_str(), static_cast<int>(item.title.size()), &text, DT_SINGLELINE | DT_NOPREFIX);
          x += item.width;
        }
        ::SetTextColor(dc, old_color);
        ::SetBkMode(dc, old_mode);
        ::SelectObject(dc, old_font);
      });
}

}  // namespace g_t
