// The image viewer's view: the mouse on the picture: the page-turn zones and bookmark marks, the
// overlay shown while the mouse moves, dragging to scroll or out of the view, the wheel, and the
// cursor the view hides over the edge zones. UI thread.
#include <windows.h>
#include <windowsx.h>

#include <string>

#include "core/base/cs.h"
#include "ui/device/language.h"
#include "ui/dnd/data_object.h"
#include "ui/widgets/glow/tooltips.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

namespace {

bool in_rect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool is_mark(int hit) { return hit == viewer_view_t::hit_mark0 || hit == viewer_view_t::hit_mark1; }

bool is_plain(int hit) { return hit == viewer_view_t::hit_none || hit == viewer_view_t::hit_image; }

// WM_MOUSELEAVE comes once per request: asked again on every entry and on every hidden cursor.
void track_leave(HWND window) {
  TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
  ::TrackMouseEvent(&track);
}

}  // namespace

LRESULT viewer_view_t::on_mouse_message(UINT message, WPARAM wparam, LPARAM lparam) {
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_MOUSEMOVE:
      on_mouse_move(x, y);
      break;
    case WM_LBUTTONDOWN:
      on_lbutton_down(x, y);
      break;
    case WM_LBUTTONUP:
      on_lbutton_up(x, y);
      break;
    case WM_RBUTTONDOWN:
      on_rbutton_down(x, y);
      break;
    case WM_RBUTTONUP:
      on_rbutton_up();
      break;
    case WM_MOUSEWHEEL:
      if (on_mouse_wheel(wparam, lparam)) return 0;
      break;
    case WM_CAPTURECHANGED:
      on_capture_changed();
      break;
    case WM_MOUSELEAVE:
      on_mouse_leave();
      break;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

void viewer_view_t::on_mouse_move(int x, int y) {
  const hit_t h = hit_test(x, y);
  if (h != hot_hit) {
    hot_hit = h;
    if (is_mark(h))
      tooltips->popup(language_t::inst()->get_text(L"ブックマーク"), 0, 0, 500, true);
    else
      tooltips->hide();
    if (h == hit_left || h == hit_right) {
      // The edge zones draw their own arrow under the cursor.
      if (cursor_shown) {
        ::ShowCursor(FALSE);
        cursor_shown = false;
        track_leave(handle.get());
      }
    } else {
      show_cursor_again();
    }
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }

  if (button_down) {
    if (!overlay_pinned) {
      stop_overlay_timer();
      show_overlay = false;
    }
    POINT screen = {x, y};
    ::ClientToScreen(handle.get(), &screen);
    try_drag_out(screen);
  }
  // The drag out clears the press: then there is nothing left to scroll.
  if (button_down) {
    offset_x = press_offset.x + x - press_pos.x;
    offset_y = press_offset.y + y - press_pos.y;
    target_x = static_cast<int>(offset_x);
    target_y = static_cast<int>(offset_y);
    if (timer->armed) {
      timer->kill_timer();
      animating = false;
      vw->update_ui();
    }
    update_is_next_div();
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }

  lupe_pos = POINT{x, y};
  if (!is_mouse_inside) {
    is_mouse_inside = true;
    track_leave(handle.get());
  }
  const bool lupe = vw->tool->is_lupe();
  if (lupe) {
    stop_overlay_timer();
    show_overlay = false;
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  if (button_down) return;

  if (!lupe) {
    overlay_pinned = false;
    const int w = client_width;
    if ((0 <= x && x <= w / 8) || (7 * w / 8 <= x && x < w) || !is_plain(h) || !is_plain(pressed_hit)) {
      show_overlay = overlay_pinned = true;
      stop_overlay_timer();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
    }
  }
  if (lupe || overlay_pinned) return;

  if (show_overlay) {
    ::SetTimer(handle.get(), overlay_timer_id, overlay_hide_ms, nullptr);
  } else if (overlay_move_shows(&move_run, clock())) {
    show_overlay = true;
    ::SetTimer(handle.get(), overlay_timer_id, overlay_hide_ms, nullptr);
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
}

int viewer_view_t::item_at(int x, int y) {
  lock_t l(lock);
  const int n = static_cast<int>(items.size());
  if (page < 0 || page >= n) return -1;
  const int r = is_two_pages(0);
  if (r == -1) return -1;
  int index = -1;
  if (in_rect(page_rects[0], x, y)) index = page;
  if (r == 1 && page + 1 < n && in_rect(page_rects[1], x, y)) index = page + 1;
  return index;
}

void viewer_view_t::on_lbutton_down(int x, int y) {
  press_pos = POINT{x, y};
  press_offset = POINT{static_cast<int>(offset_x), static_cast<int>(offset_y)};
  pressed_item = item_at(x, y);
  pressed_hit = hit_test(x, y);
  if (is_mark(pressed_hit)) {
    show_overlay = overlay_pinned = true;
    stop_overlay_timer();
  }
  tooltips->hide();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  ::SetCapture(handle.get());
  button_down = true;
}

void viewer_view_t::on_lbutton_up(int x, int y) {
  const hit_t h = hit_test(x, y);
  int toggled = -1;
  {
    lock_t l(lock);
    const int n = static_cast<int>(items.size());
    const int r = page >= 0 && page < n ? is_two_pages(0) : -1;
    if (r != -1 && h == pressed_hit) {
      if (h == hit_mark0) toggled = page;
      // The second half of a divided picture shares the first half's bookmark.
      if (h == hit_mark1 && r == 1 && page + 1 < n && !items[page + 1]->second_half) toggled = page + 1;
    }
  }
  if (toggled >= 0) toggle_bookmark(toggled);

  const int pressed = pressed_hit;
  // Cleared before the capture goes, so that the capture loss starts no drag.
  button_down = false;
  pressed_item = -1;
  pressed_hit = hit_none;
  ::ReleaseCapture();
  if (pressed == hit_left && h == hit_left) run_page_job(&viewer_view_t::to_left_div_async);
  if (pressed == hit_right && h == hit_right) run_page_job(&viewer_view_t::to_right_div_async);
  overlay_pinned = false;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void viewer_view_t::toggle_bookmark(int index) {
  std::wstring text;
  bool marked = false;
  {
    lock_t l(lock);
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    text = items[index]->get_unique_path();
    marked = is_bookmark(items[index]);
  }
  if (text.empty()) return;  // an item without a path has nothing to keep
  if (marked)
    remove_bookmark(text.c_str());
  else
    add_bookmark(text.c_str());
}

// The right button scrolls from the last left press's point: it keeps press_pos and press_offset.
void viewer_view_t::on_rbutton_down(int x, int y) {
  button_down = true;
  pressed_item = item_at(x, y);
  ::SetCapture(handle.get());
}

void viewer_view_t::on_rbutton_up() {
  vw->show_popup();
  button_down = false;
  pressed_item = -1;
  ::ReleaseCapture();
}

bool viewer_view_t::on_mouse_wheel(WPARAM wparam, LPARAM lparam) {
  POINT p = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ::ScreenToClient(handle.get(), &p);
  if (p.x < 0 || p.x > client_width || p.y < 0 || p.y > client_height) return false;
  // A fine wheel's small deltas do nothing; a fast turn is still one step.
  const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
  if (notches > 0) run_page_job(&viewer_view_t::to_prev_div_async);
  if (notches < 0) run_page_job(&viewer_view_t::to_next_div_async);
  return true;
}

void viewer_view_t::try_drag_out(POINT screen) {
  if (!vw->is_d_and_d() || is_dragging || ::WindowFromPoint(screen) == handle.get()) return;
  is_dragging = true;
  com_ptr_t<data_object_base_t> data;
  DWORD effects = 0;
  path_t path;
  bool has_item = false;
  {
    lock_t l(lock);
    if (pressed_item >= 0 && pressed_item < static_cast<int>(items.size())) {
      path = items[pressed_item]->path;
      has_item = true;
    }
  }
  if (has_item) {
    path_t* list[] = {&path};
    data.attach(data_object_base_t::create_data_object(list, 1, &effects));
  }
  // The drag loop below runs its own message loop: no press may outlive its start.
  button_down = false;
  pressed_item = -1;
  pressed_hit = hit_none;
  ::ReleaseCapture();
  if (data) {
    // A picture shown by the viewer is never moved away from under it.
    effects &= ~static_cast<DWORD>(DROPEFFECT_MOVE);
    data->link_only = true;
    if (IDragSourceHelper* helper = vw->mw->get_drag_source_helper()) {
      POINT origin = {0, 0};
      helper->InitializeFromWindow(nullptr, &origin, data.get());
    }
    DWORD effect = DROPEFFECT_NONE;
    do_drag_drop(data.get(), drop_source.get(), effects, &effect);
  }
  is_dragging = false;
}

void viewer_view_t::on_capture_changed() {
  if (button_down) {
    POINT screen;
    ::GetCursorPos(&screen);
    try_drag_out(screen);
  }
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  // Shown again over an edge zone too; the next move there hides it once more.
  if (!cursor_shown) hot_hit = hit_none;
  show_cursor_again();
  button_down = false;
  pressed_hit = hit_none;
  pressed_item = -1;
  overlay_pinned = false;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void viewer_view_t::on_mouse_leave() {
  is_mouse_inside = false;
  hot_hit = hit_none;
  overlay_pinned = false;
  tooltips->hide();
  show_cursor_again();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void viewer_view_t::show_cursor_again() {
  if (cursor_shown) return;
  ::ShowCursor(TRUE);
  cursor_shown = true;
}

void viewer_view_t::stop_overlay_timer() { ::KillTimer(handle.get(), overlay_timer_id); }

}  // namespace g_t
