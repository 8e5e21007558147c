// The profile editor's window messages: painting the crossover frames and link lines, scrolling every
// child but the information box (scroll bar and wheel), the fixed width, the overlay's drag, the timers
// of the meter and the information box, and closing. UI thread.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/clients/moving_hatch.h"
#include "settings/profiles/ch_div_config.h"
#include "ui/widgets/wheel.h"

namespace g_t {

LRESULT ch_div_config_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (!on_command(wparam, lparam)) return 0;
      break;
    case WM_CLOSE:
      if (!closing) cancel_async();
      close();
      return 0;
    case WM_TIMER:
      if (wparam == meter_timer) {
        draw_back_dc();
        HDC dc = ::GetDC(handle.get());
        ::BitBlt(dc, meter_x, my, meter_w, meter_h, meter.dc.get(), 0, 0, SRCCOPY);
        ::ReleaseDC(handle.get(), dc);
        return 0;
      }
      if (wparam == info_timer) {
        update_info();
        return 0;
      }
      break;
    case WM_PAINT:
      paint();
      return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      // The enable boxes sit on the crossover frames: let the frames show through.
      const HWND control = reinterpret_cast<HWND>(lparam);
      const bool enable_box = std::find(std::begin(lp_enable_check), std::end(lp_enable_check), control) !=
                                  std::end(lp_enable_check) ||
                              std::find(std::begin(hp_enable_check), std::end(hp_enable_check), control) !=
                                  std::end(hp_enable_check);
      if (!enable_box) break;
      ::SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH));
    }
    case WM_VSCROLL:
      scroll(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_MOUSEWHEEL:
      // Also what a child leaves to its parent (a number field the pointer is not over).
      wheel(GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_SIZE:
      update_range();
      move_children();
      ::InvalidateRect(handle.get(), nullptr, TRUE);
      moving_hatch_t::inst()->on_size(handle.get());
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = info->ptMaxTrackSize.x = fixed_width;
      return 0;
    }
    case WM_NCLBUTTONDOWN:
    case WM_APP + 1234:
    case WM_APP + 1235:
      if (moving_hatch_t::inst()->on_caption_message(handle.get(), message, wparam)) return 0;
      break;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

void ch_div_config_t::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(handle.get(), &ps);
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
  for (int i = 0; i < way_count; ++i) {
    const RECT upper_box = child_rect(lp_enable_check[i]), upper = child_rect(lp_xover[i]->hwnd());
    ::Rectangle(dc, upper_box.left, upper_box.top, upper.right, upper.bottom);
    const RECT lower_box = child_rect(hp_enable_check[i]), lower = child_rect(hp_xover[i]->hwnd());
    ::Rectangle(dc, lower_box.left, lower_box.top, lower.right, lower.bottom);
  }
  for (int j = 0; j < 3; ++j) {
    POINT a, b;
    link_points(j, &a, &b);
    ::MoveToEx(dc, a.x, a.y, nullptr);
    ::LineTo(dc, b.x, b.y);
  }
  ::SelectObject(dc, old_brush);
  ::BitBlt(dc, meter_x, my, meter_w, meter_h, meter.dc.get(), 0, 0, SRCCOPY);
  ::EndPaint(handle.get(), &ps);
}

void ch_div_config_t::scroll(int request, int thumb) {
  // A line is a row, a page what the window shows.
  int pos = pos_;
  switch (request) {
    case SB_LINEUP: pos -= row_h; break;
    case SB_LINEDOWN: pos += row_h; break;
    case SB_PAGEUP: pos -= page_h(); break;
    case SB_PAGEDOWN: pos += page_h(); break;
    case SB_THUMBPOSITION: pos = thumb; break;  // on release; tracking alone moves nothing
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = range_; break;
    default: return;
  }
  set_scroll_pos(std::clamp(pos, 0, range_));
}

void ch_div_config_t::wheel(int delta) {
  // Away from the user scrolls up, by the system's rows per notch.
  const int rows = take_wheel_rows(delta, wheel_rest_, wheel_dir_);
  if (rows != 0) set_scroll_pos(std::clamp(pos_ - rows * row_h, 0, range_));
}

int ch_div_config_t::page_h() const {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  return std::max<int>(row_h, client.bottom);
}

void ch_div_config_t::set_scroll_pos(int pos) {
  pos_ = pos;
  move_children();
  SCROLLINFO info = {sizeof info, SIF_POS};
  info.nPos = pos_;
  ::SetScrollInfo(handle.get(), SB_VERT, &info, TRUE);
  ::InvalidateRect(handle.get(), nullptr, TRUE);
}

void ch_div_config_t::update_range() {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  range_ = std::max(0, content_height - static_cast<int>(client.bottom));
  pos_ = std::min(pos_, range_);
  // The thumb is as long as the page is to the content; it reaches positions 0 to range_.
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS};
  info.nMin = 0;
  info.nMax = range_ > 0 ? content_height - 1 : 0;
  info.nPage = range_ > 0 ? static_cast<UINT>(client.bottom) : 1;
  info.nPos = pos_;
  ::SetScrollInfo(handle.get(), SB_VERT, &info, TRUE);
}

void ch_div_config_t::move_children() {
  // One batch: moved one at a time, each of the hundreds of children would repaint what it leaves and
  // what it covers before the next one moves.
  constexpr UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(children.size()));
  for (const auto& [child, place] : children)
    if (batch) batch = ::DeferWindowPos(batch, child, nullptr, place.x, place.y - pos_, 0, 0, flags);
  if (batch && ::EndDeferWindowPos(batch)) return;
  // A batch the system could not hold: the same moves one at a time.
  for (const auto& [child, place] : children) ::SetWindowPos(child, nullptr, place.x, place.y - pos_, 0, 0, flags);
}

LRESULT CALLBACK ch_div_config_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                DWORD_PTR self) {
  auto* editor = reinterpret_cast<ch_div_config_t*>(self);
  LRESULT result;
  {
    wid_scope_t scope(window_index_of(editor->mw));
    ++editor->handler_depth_;
    result = call_for_loop([&] { return editor->on_message(message, wparam, lparam); });
    --editor->handler_depth_;
  }
  if (editor->handler_depth_ == 0 && editor->delete_pending_) delete editor;
  return result;
}

void ch_div_config_t::close() {
  delete_pending_ = true;
  if (handler_depth_ == 0) delete this;
}

}  // namespace g_t
