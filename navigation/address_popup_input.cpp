// The address pop-up list's messages: keys, mouse, wheel, scrolling and painting. UI thread.
#include "navigation/address_popup.h"

#include <commctrl.h>
#include <commoncontrols.h>
#include <shlobj.h>

#include <algorithm>

#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "navigation/icon_thread.h"
#include "ui/device/draw.h"
#include "ui/device/item_icon.h"

namespace g_t {

LRESULT address_popup_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_VSCROLL: {
      lock_t hold(lock);
      make_rows_near(scroll_pos());
      for (auto& cursor : load_cursors) cursor = {scroll_pos() + visible_rows() / 2, 0};
      wake_icon_threads(false);
      tooltips->hide();
      hover = -1;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    }
    case WM_NCACTIVATE:
      if (wparam) ::SendMessageW(owner, WM_NCACTIVATE, wparam, 0);
      break;
    case WM_SIZE: {
      RECT rc;
      ::GetClientRect(handle.get(), &rc);
      const int bar = scrollbar->calc_size();
      ::MoveWindow(scrollbar->hwnd(), rc.right - bar, 0, bar, rc.bottom, TRUE);
      back_dc.resize(std::max<int>(1, rc.right), std::max<int>(1, rc.bottom));
      break;
    }
    case WM_PAINT:
      paint();
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_KEYDOWN:
      on_key(wparam);
      break;
    case WM_TIMER:
      if (wparam == 10 || wparam == 11) ::InvalidateRect(handle.get(), nullptr, TRUE);
      break;
    case icon_timer_message:
      on_icon_timer_message(handle.get(), message, wparam, lparam);
      return 0;
    case WM_LBUTTONDOWN: {
      const int row = hit_test(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      if (row >= 0) {
        pressed = row;
        ::SetCapture(handle.get());
        ::InvalidateRect(handle.get(), nullptr, FALSE);
      }
      break;
    }
    case WM_LBUTTONUP: {
      const int row = hit_test(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      const int was_pressed = pressed;
      pressed = -1;
      if (::GetCapture() == handle.get()) ::ReleaseCapture();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      if (row >= 0 && row == was_pressed) enter(row);
      break;
    }
    case WM_GESTURE:
      scrollbar_t::on_pan_gesture(message, wparam, lparam, pan_start, pan_last, nullptr, scrollbar.get(), 40);
      break;
    case WM_MOUSEMOVE:
      on_mouse_move(lparam);
      break;
    case WM_MOUSEWHEEL:
      on_wheel(wparam);
      return 0;
    case WM_CAPTURECHANGED:
      pressed = -1;
      tooltips->hide();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_MOUSELEAVE:
      hover = -1;
      tooltips->hide();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
  }
  return default_message(message, wparam, lparam);
}

void address_popup_t::on_key(WPARAM key) {
  const int n = static_cast<int>(rows.size());
  if (key == VK_RETURN) {
    enter(hover);
    return;
  }
  if ((key != VK_DOWN && key != VK_UP) || n == 0) return;
  const int next = key == VK_DOWN ? (hover + 1) % n : (hover > 0 ? hover - 1 : n - 1);
  show_item(next);
  notify->on_hover(this, &row_at(hover)->path, hover);
}

void address_popup_t::on_mouse_move(LPARAM lparam) {
  const POINT at = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  if (at.x == last_mouse.x && at.y == last_mouse.y) return;
  last_mouse = at;
  // The list opens under a resting cursor: its first report is no move of the user's.
  if (skip_move) {
    skip_move = false;
    return;
  }
  const int row = hit_test(at.x, at.y);
  const int n = static_cast<int>(rows.size());
  if (row != hover) {
    hover = row;
    track_leave();
    ::InvalidateRect(handle.get(), nullptr, FALSE);
    item_t* under = row >= 0 && row < n ? row_at(row) : nullptr;
    if (under && under->path.kind == 3) {
      const std::wstring full = filesys_t::expand_everything_path(under->path.path.c_str());
      tooltips->popup(full.c_str(), 0, 0, 500, true);
    } else if (under && under->name_cut) {
      tooltips->popup(under->path.disp_name.c_str(), 0, 0, 500, true);
    } else {
      tooltips->hide();
    }
  }
  if (hover >= 0 && hover < n) notify->on_hover(this, &row_at(hover)->path, hover);
}

void address_popup_t::on_wheel(WPARAM wparam) {
  const int delta = static_cast<short>(HIWORD(wparam));
  if (delta == 0) return;
  // A turn of direction drops what the other direction left over.
  if ((delta > 0 && wheel_direction < 0) || (delta < 0 && wheel_direction > 0)) wheel_rest = 0;
  wheel_direction = delta > 0 ? 1 : -1;
  wheel_rest += delta;
  const int steps = wheel_rest / WHEEL_DELTA;
  wheel_rest %= WHEEL_DELTA;
  if (steps) scrollbar->set_pos(scroll_pos() - steps);
}

void address_popup_t::paint() {
  lock_t hold(lock);
  IImageList* images = filesys_t::get_img_list(text_height);
  RECT content;
  ::GetClientRect(handle.get(), &content);
  if (scrollbar->visible) content.right -= scrollbar->calc_size();
  const int under = [this] {
    POINT p;
    ::GetCursorPos(&p);
    ::ScreenToClient(handle.get(), &p);
    return hit_test(p.x, p.y);
  }();
  const int h = row_height(), top = scroll_pos();
  paint_back_buffered(
      back_dc,
      [&](ID2D1RenderTarget* target, const RECT& client) {
        fill_rect(target, &client, false, color_t::back);
        if (hover != -1 && (pressed == -1 || pressed == hover)) {
          RECT band = {content.left, (hover - top) * h, content.right, (hover - top + 1) * h};
          fill_rect(target, &band, pressed != -1 && pressed == under, color_t::hover);
        }
      },
      [&](HDC dc, const RECT&) {
        HGDIOBJ old_font = ::SelectObject(dc, font.get());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(255, 255, 255));
        RECT dots = {};
        ::DrawTextW(dc, L"...", 3, &dots, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        const int n = static_cast<int>(rows.size());
        for (int r = 0; r < max_rows && top + r < n; ++r) {
          item_t* row = row_at(top + r);
          const int icon_x = margin, icon_y = r * h + margin;
          const int index = row->icon_index ? row->icon_index - 1 : row->fast_icon_index - 1;
          draw_item_icon(dc, icon_x, icon_y, text_height, images,
                         {row->icon, index, row->overlay_index, (row->path.attributes & SFGAO_LINK) != 0},
                         filesys_t::inst()->link_icon);
          const wchar_t* name = row->path.disp_name.c_str();
          const int length = static_cast<int>(row->path.disp_name.size());
          if (!row->name_width) {
            RECT measured = {};
            ::DrawTextW(dc, name, length, &measured, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            row->name_width = measured.right - measured.left;
          }
          RECT box = {margin + text_height + margin, r * h, content.right, (r + 1) * h};
          if (row->name_width > box.right - box.left) {
            box.right -= dots.right - dots.left;
            ::DrawTextW(dc, name, length, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            RECT tail = {box.right, box.top, content.right, box.bottom};
            ::DrawTextW(dc, L"...", 3, &tail, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            row->name_cut = 1;
          } else {
            ::DrawTextW(dc, name, length, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            row->name_cut = 0;
          }
        }
        ::SelectObject(dc, old_font);
      });
}

}  // namespace g_t
