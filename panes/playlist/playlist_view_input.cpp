// The playlist view's messages: mouse presses and releases, hover and tooltips, the rubber band and
// automatic scrolling, the start of a drag of rows, keys, the wheel and timers. UI thread.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/async/a_sync.h"
#include "core/async/posted_timer.h"
#include "core/async/set_focus.h"
#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "filesys/view_links.h"
#include "panes/playlist/playlist_drop.h"
#include "panes/playlist/playlist_seams.h"
#include "panes/playlist/playlist_view.h"
#include "panes/playlist/playlist_window.h"
#include "ui/dnd/data_object.h"
#include "ui/widgets/gesture.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/wheel.h"

namespace g_t {

namespace {

// Turns the view's window messages into selection, scrolling, opening, renaming and drags.
// on_message() hands each message to its handler. A press records what it hit and where; moves
// read that record to grow a rubber band or start a drag, and a release counts as a click only if
// it hits the same thing as the press. WM_CAPTURECHANGED wipes the record, which also ends the
// presses other code sends to the view. Work that goes on in an async operation carries a held
// node or path texts, never a row number, since rows can be rebuilt meanwhile.
bool is_down(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
bool is_shift_held() { return is_down(VK_SHIFT) || is_down(VK_LSHIFT) || is_down(VK_RSHIFT); }

// The order follows hit_play_mode, hit_pin and hit_shuffle, whose values 7, 8 and 9 must stay
// consecutive.
const wchar_t* const mark_tips[] = {L"プレイモード - 次へ/ストップ/リピート/スキップ", L"ピン - 留める/解除", L"シャッフル"};

}  // namespace

void playlist_view_t::set_hover_tooltip(int hit, int row) {
  if (row < 0 || row >= rows_size()) {
    tooltips->hide();
    return;
  }
  pl_item_t* node = rows[static_cast<size_t>(row)];
  if (hit == hit_name) {
    // The path shows only on the topmost bound node; entries below a bound parent fall through to
    // the test for a cut name.
    if (node->is_path_assign && !(node->parent && node->parent->is_path_assign))
      tooltips->popup(node->path.path.c_str(), 0, 0, 500, true);
    else if (node->view[wid].is_name_cut)
      tooltips->popup(node->name.c_str(), 0, 0, 500, true);
    else
      tooltips->hide();
  } else if (hit >= hit_play_mode && hit <= hit_shuffle) {
    // For example hit_pin gives 8 - 7 = 1, the second text.
    tooltips->popup(ui_text(mark_tips[hit - hit_play_mode]), 0, 0, 500, true);
  } else {
    tooltips->hide();
  }
}

void playlist_view_t::on_mouse_move(int x, int y) {
  // Windows also sends WM_MOUSEMOVE when the pointer has not moved. Without this return such a
  // message would turn a plain press on empty space into a rubber band.
  if (x == last_point.x && y == last_point.y) return;
  last_point = {x, y};
  int row = -1;
  const hit_t hit = hit_test(x, y, &row);
  if (hit != hover_hit || row != hover_row) {
    lock_t l(lock);
    track_leave();
    RECT rc;
    ::GetClientRect(handle.get(), &rc);
    const int h = get_item_height();
    // Turns a row into its line on screen, or -1 when there is no such row; hover_row may be older
    // than the current rows.
    auto slot_of = [&](int r) {
      return r >= 0 && r < rows_size() ? rows[static_cast<size_t>(r)]->view[wid].disp_row : -1;
    };
    const int a = slot_of(hover_row), b = slot_of(row);
    if (a >= 0 || b >= 0) {
      const int lo = std::min(a < 0 ? b : a, b < 0 ? a : b), hi = std::max(a, b);
      RECT band = {0, lo * h, rc.right, (hi + 1) * h};
      ::InvalidateRect(handle.get(), &band, FALSE);
    }
    hover_hit = hit;
    hover_row = row;
    set_hover_tooltip(hit, row);
  }
  if (press_state == hit_nothing || press_state == hit_rest) {
    is_rubber_band = 1;
    selecting_by_mouse(0);
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  // The button is checked too, so a press state left behind by a release the view never saw starts
  // no drag.
  if (press_state == hit_name && (is_down(VK_LBUTTON) || is_down(VK_RBUTTON))) {
    const int h = get_item_height();
    // The pointer must travel one row height, or half of it with Ctrl: 22 or 11 pixels for rows of
    // 22.
    const int need = is_down(VK_CONTROL) ? h / 2 : h;
    if (std::abs(x - press_point.x) >= need || std::abs(y - press_point.y) >= need) {
      tooltips->hide();
      begin_drag_and_drop_source();
    }
  }
  update_auto_scroll(x, y);
}

void playlist_view_t::on_wm_lbuttondown(UINT message, WPARAM wparam, LPARAM lparam) {
  (void)message;
  (void)wparam;
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  int row = -1;
  const hit_t hit = hit_test(x, y, &row);
  // A press outside leaves press_hit and press_row alone and takes no capture.
  if (hit != hit_outside) {
    press_hit = hit;
    press_row = row;
    if (hit == hit_name) {
      if (!is_shift_held()) {
        // Pressing a row that is already selected changes nothing, so that a selection of several
        // rows can be dragged. The release narrows it if no drag came.
        if (!is_selected(row)) {
          sel_start = row;
          sel_count = 1;
          focus_row = row;
        }
      } else {
        // With Shift the range runs from the focus row to the pressed row.
        select_items(focus_row, row);
        update_select();
      }
    }
    ::SetCapture(handle.get());
  }
  press_point = {x, y};
  press_state = hit;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void playlist_view_t::toggle_open_async(pl_item_t* node, int slot) {
  // This reference covers the whole toggle. Closing gives it back below; opening hands it to the
  // operation.
  node->ref_count.fetch_add(1);
  auto keep_in_place = [this, node, slot] {
    update_traverse();
    const int row = node->view[wid].row;
    if (row >= 0 && slot >= 0) plw->v_scrollbar->set_pos(row - slot);
  };
  if (node->is_open[wid]) {
    // Other operations are cancelled first, then the close runs at once on this call, unlike the
    // opening below.
    cancel_other_a_sync(1, 0);
    filesys_t::inst()->close_pl_item(node);
    keep_in_place();
    node->release();
    return;
  }
  a_sync(1, false) << [this, node, keep_in_place] {
    // The hold must be taken before the release in the next line, or the node could be freed in
    // between.
    pl_hold_t hold(node);
    node->release();  // the hold keeps it for the operation
    filesys_t::inst()->open_pl_item_async(node);
    keep_in_place();
  };
}

void playlist_view_t::on_button_up(UINT message, WPARAM wparam, int x, int y) {
  (void)wparam;
  ::KillTimer(handle.get(), rename_timer);
  int row = -1;
  const hit_t hit = hit_test(x, y, &row);
  // This release ends a double click: it opens the row and skips the click handling below, so it
  // neither changes the selection nor arms a rename.
  if (is_double_click) {
    is_double_click = 0;
    ::ReleaseCapture();
    if ((hit == hit_name || hit == hit_rest) && row >= 0) open_double_click(row, is_down(VK_CONTROL));
    return;
  }
  if (is_rubber_band) in_scroll_band = 0;
  // Moving off the pressed item before letting go cancels the click; only the cleanup at the end
  // still runs.
  if (hit == press_hit && row == press_row) {
    if (row < 0 && hit == hit_nothing) {
      if (!is_rubber_band) unselect_all();
    } else if (row >= 0 && row < rows_size()) {
      pl_item_t* node = rows[static_cast<size_t>(row)];
      // Read before the toggle, which can rebuild the rows and change the line.
      const int slot = node->view[wid].disp_row;
      if (hit == hit_triangle) toggle_open_async(node, slot);
      if (message == WM_LBUTTONUP && hit == hit_name) {
        // Renaming takes two slow clicks: the first makes the node the target, the second finds it
        // there and starts the timer. The answer must be saved before the release in the next line
        // nulls the target.
        const bool was_target = rename_target == node;
        release_rename_target();
        // Only a sole selected row qualifies, and not a bound node, row 0 or this window's own
        // node.
        if (sel_start == row && sel_count == 1 && !node->is_path_assign && row != 0 && !is_own_node(node)) {
          rename_target = node;
          node->ref_count.fetch_add(1);
          // One and a half times the double-click time, 750 ms for 500 ms, so a double click
          // arrives first and kills the timer.
          if (was_target) ::SetTimer(handle.get(), rename_timer, ::GetDoubleClickTime() * 150 / 100, nullptr);
        }
      }
      // A left click inside a larger selection narrows it to the clicked row, while a right click
      // there keeps the selection for the context menu.
      if (!is_rubber_band && hit == hit_name && !is_shift_held() &&
          (message == WM_LBUTTONUP || !is_selected(row))) {
        sel_start = row;
        sel_count = 1;
        focus_row = row;
      }
      // A mark click does not go through the narrowing above, so it toggles the whole selection
      // when its row is part of it.
      const bool in_selection = is_selected(row);
      if (hit == hit_play_mode) toggle_play_mode(node, in_selection);
      if (hit == hit_shuffle) toggle_shuffle(node, in_selection);
      if (hit == hit_pin) toggle_pin(node, in_selection);
      if (hit == hit_rest && !is_rubber_band) unselect_all();
    }
  }
  press_hit = hit_outside;
  press_row = -1;
  press_state = hit_outside;
  is_rubber_band = 0;
  ::ReleaseCapture();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void playlist_view_t::update_auto_scroll(int x, int y) {
  if (!is_rubber_band && !is_drop_hover) return;
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  // The bands at the top and bottom edge are 64 pixels high at 96 DPI and 96 pixels at 144.
  const int band = 64 * dpi / 96;
  int direction = 0;
  // In a view lower than two bands both tests can hold; the upper one wins.
  if (y < band) direction = -1;
  else if (y >= rc.bottom - band) direction = 1;
  if (direction == 0) {
    in_scroll_band = 0;
    return;
  }
  // The first point inside a band only sets the origin, so entering it causes no jump.
  if (!in_scroll_band) {
    in_scroll_band = 1;
    scroll_band_point = {x, y};
    scroll_band_acc = 0;
  }
  const double dx = x - scroll_band_point.x, dy = y - scroll_band_point.y;
  // The scrolling follows the distance the pointer travels inside the band, in either direction.
  // At 96 DPI, 10 pixels give 10 * 100 / 1000 = 1 row; the DPI factor keeps the feel the same
  // elsewhere.
  scroll_band_acc += std::sqrt(dx * dx + dy * dy) * 100.0 / (1000.0 * dpi / 96);
  scroll_band_point = {x, y};
  if (scroll_band_acc < 1) return;
  const int k = static_cast<int>(scroll_band_acc);
  // The fraction is kept for the next move: 2.7 scrolls 2 rows and leaves 0.7.
  scroll_band_acc -= k;
  const int before = v_pos();
  plw->v_scrollbar->set_pos(before + direction * k);
  // The bar may not go as far as asked at either end, so the real change is measured and passed on
  // to the selection.
  const int moved = v_pos() - before;
  if (moved == 0) return;
  if (is_rubber_band) selecting_by_mouse(moved);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void playlist_view_t::begin_drag_and_drop_source() {
  // Moves keep arriving while a drag runs, so the flag stops a second one from starting inside the
  // first.
  if (is_drag_source || sel_start < 0 || sel_count < 1) return;
  std::vector<pl_item_t*> nodes;
  {
    lock_t l(lock);
    // The view's lock comes first and the file system's second; the opposite order could deadlock
    // with a thread that follows the rule.
    lock_t fs_lock(filesys_t::inst()->cs);
    nodes = hold_top_level_selection();
  }
  if (nodes.empty()) return;
  DWORD effects = 0;
  data_object_base_t* data = pl_item_t::create_data_object(nodes.data(), static_cast<int>(nodes.size()), &effects);
  if (data) {
    is_drag_source = 1;
    ::ReleaseCapture();
    if (IDragSourceHelper* helper = mw->get_drag_source_helper()) {
      POINT origin = {0, 0};
      helper->InitializeFromWindow(nullptr, &origin, data);
    }
    playlist_seams_t& seams = playlist_seams_t::inst();
    // When run_drag is set it takes the place of the OLE drag loop.
    if (seams.run_drag) {
      seams.run_drag(data, effects);
    } else {
      com_ptr_t<drop_source_t> source;
      // attach() takes over the creation reference, so the source is released when the pointer
      // leaves scope.
      source.attach(new drop_source_t(this));
      DWORD effect = 0;
      ::DoDragDrop(data, source.get(), effects, &effect);
    }
    // DoDragDrop returns only when the drag is over, so the flag covers its whole length.
    is_drag_source = 0;
    data->Release();
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  // Reached with or without a data object, so the held references are returned either way.
  release_all(nodes);
}

void playlist_view_t::end_drag_and_drop_source(bool) {
  is_drag_source = 0;
  ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
}

void playlist_view_t::message_hook(MSG* msg) {
  // Clicking inside the editor must not end the renaming, hence the check of the target window.
  if (is_mouse_message(msg->message) && msg->hwnd != name_editor.get()) end_edit_name();
}

void playlist_view_t::on_wheel(bool horizontal, int delta) {
  // The remainder and direction are kept per axis, so small deltas of one wheel do not mix with
  // the other's.
  const int amount = horizontal ? take_wheel_rows(delta, wheel_rest_h, wheel_dir_h)
                                : take_wheel_rows(delta, wheel_rest_v, wheel_dir_v);
  if (amount == 0) return;
  if (horizontal)
    plw->h_scrollbar->set_pos(h_pos() + amount);
  else
    plw->v_scrollbar->set_pos(v_pos() - amount);
}

void playlist_view_t::move_focus(int target, bool down) {
  if (target == focus_row) return;
  // Placeholders are skipped in the direction of travel: from row 3 with a placeholder at 4, Down
  // lands on 5. Running past the last row leaves the focus where it was.
  if (down)
    while (target >= 0 && target < rows_size() && rows[static_cast<size_t>(target)]->is_placeholder) ++target;
  else
    while (target > 0 && target < rows_size() && rows[static_cast<size_t>(target)]->is_placeholder) --target;
  if (target < 0 || target >= rows_size()) return;
  select_item(target);
}

void playlist_view_t::on_key_down(WPARAM key, LPARAM flags) {
  // Bit 30 of a key message is set when the key was already down, that is, for auto-repeat.
  const bool repeat = (flags & (1 << 30)) != 0;
  pl_item_t* focus = focus_row >= 0 && focus_row < rows_size() ? rows[static_cast<size_t>(focus_row)] : nullptr;
  switch (key) {
    case VK_RETURN: {
      if (repeat) return;
      std::vector<std::wstring> texts;
      // The selection is turned into texts now because the operation may run after the rows have
      // changed.
      for (int i = std::max(sel_start, 0); sel_start >= 0 && i < sel_start + sel_count && i < rows_size(); ++i)
        if (!rows[static_cast<size_t>(i)]->is_placeholder) texts.push_back(rows[static_cast<size_t>(i)]->get_fullpath());
      if (texts.empty()) return;
      pane_host_t* target = mw;
      a_sync(1, false) << [target, texts] {
        std::vector<path_t> paths;
        for (const std::wstring& text : texts) {
          path_t path;
          if (filesys_t::inst()->make_path(path, text.c_str())) paths.push_back(std::move(path));
        }
        std::vector<path_t*> list;
        for (path_t& path : paths) list.push_back(&path);
        if (!list.empty()) target->open_player_paths_async(list.data(), static_cast<int>(list.size()), false);
      };
      return;
    }
    case VK_SPACE:
      if (repeat || !focus || is_file_entry(focus)) return;
      toggle_open_async(focus, -1);
      return;
    case VK_RIGHT:
      // Right opens a closed folder and moves the focus down in the same press; on a file entry it
      // only moves.
      if (focus && !is_file_entry(focus) && !focus->is_open[wid]) toggle_open_async(focus, -1);
      move_focus(focus_row + 1, true);
      return;
    case VK_LEFT:
      if (focus && focus_row != 0 && focus->parent && !focus->parent->is_placeholder) {
        const int parent_row = focus->parent->view[wid].row;
        // The stored row number may be out of date or belong to a parent that is not shown, so it
        // counts only if that row really holds the parent.
        if (parent_row >= 0 && parent_row < rows_size() && rows[static_cast<size_t>(parent_row)] == focus->parent)
          move_focus(parent_row, false);
      }
      return;
    case VK_UP:
      move_focus(focus_row - 1, false);
      return;
    case VK_DOWN:
      move_focus(focus_row + 1, true);
      return;
    case VK_DELETE: {
      // The low 16 bits are the repeat count; a message that stands for several presses deletes
      // nothing.
      if ((flags & 0xFFFF) != 1) return;
      std::vector<pl_item_t*> nodes = hold_top_level_selection();
      // One node that may not be deleted refuses the whole request: row 0, this window's own node,
      // a node without a parent or one inside a bound folder.
      bool refused = nodes.empty();
      for (pl_item_t* node : nodes)
        if (node->view[wid].row == 0 || is_own_node(node) || !node->parent || node->parent->is_path_assign)
          refused = true;
      if (!refused) filesys_t::inst()->delete_pl_items(nodes.data(), static_cast<int>(nodes.size()));
      release_all(nodes);
      return;
    }
  }
}

LRESULT playlist_view_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (is_mouse_message(message) && ::IsWindowVisible(handle.get()) && ::GetFocus() != handle.get()) {
    // The click that brings the focus to the view can therefore not count as the second slow click
    // of a rename.
    release_rename_target();
    if (!is_double_click) set_focus_t::set_focus(handle.get());
  }
  if (on_posted_timer_message(handle.get(), message, wparam, lparam)) return 0;  // the icon threads' timers
  // Client coordinates for the button and move messages, but screen coordinates for the wheel,
  // which converts them below.
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_SETCURSOR: {
      // In an inactive main window, a button held over a name is handled as a press from here.
      if (is_main_window_active(mw)) break;
      POINT c;
      ::GetCursorPos(&c);
      ::ScreenToClient(handle.get(), &c);
      int row = -1;
      const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
      if (hit_test(c.x, c.y, &row) == hit_name && is_down(primary)) {
        on_wm_lbuttondown(WM_LBUTTONDOWN, 0, MAKELPARAM(c.x, c.y));
        return 4;
      }
      break;
    }
    case WM_CAPTURECHANGED:
      press_hit = hit_outside;
      press_row = -1;
      press_state = hit_outside;
      is_rubber_band = 0;
      in_scroll_band = 0;
      tooltips->hide();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_MOUSEMOVE:
      on_mouse_move(x, y);
      break;
    case WM_MOUSELEAVE:
      hover_hit = hit_outside;
      hover_row = -1;
      tooltips->hide();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      on_wm_lbuttondown(message, wparam, lparam);
      break;
    case WM_LBUTTONDBLCLK:
      release_rename_target();
      ::KillTimer(handle.get(), rename_timer);
      // The second press only sets the flag; the row opens on release, in on_button_up().
      is_double_click = 1;
      ::SetCapture(handle.get());
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      on_button_up(message, wparam, x, y);
      break;
    case WM_TIMER:
      // A window timer repeats until it is killed, so it is stopped before the editor opens.
      if (wparam == rename_timer) {
        ::KillTimer(handle.get(), rename_timer);
        begin_edit_name();
        return 0;
      }
      if (wparam == icons_timer || wparam == fast_timer || wparam == overlay_timer) {
        ::InvalidateRect(handle.get(), nullptr, FALSE);
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      POINT c = {x, y};
      ::ScreenToClient(handle.get(), &c);
      RECT rc;
      ::GetClientRect(handle.get(), &rc);
      // The wheel message goes to the focus window, so the pointer may be elsewhere; then nothing
      // scrolls.
      if (::PtInRect(&rc, c)) on_wheel(message == WM_MOUSEHWHEEL, GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    }
    case WM_GESTURE:
      scrollbar_t::on_pan_gesture(message, wparam, lparam, pan_start, pan_start_pos, plw->h_scrollbar.get(),
                                  plw->v_scrollbar.get(), 40);
      break;
    case WM_CONTEXTMENU:
      show_popup();
      return 0;
    case WM_SIZE:
      // A window can shrink to 0 by 0, so the buffer is kept at least one pixel each way.
      back_dc.resize(std::max<int>(LOWORD(lparam), 1), std::max<int>(HIWORD(lparam), 1));
      update_scroll_pos();
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(handle.get(), &ps);
      // Everything is drawn into the back buffer first and then copied in one step, which avoids
      // flicker.
      on_paint_back_dc(ps.rcPaint);
      RECT rc;
      ::GetClientRect(handle.get(), &rc);
      ::BitBlt(dc, 0, 0, rc.right, rc.bottom, back_dc.dc.get(), 0, 0, SRCCOPY);
      ::EndPaint(handle.get(), &ps);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The message still goes to the default handling afterwards, which system keys such as
      // Alt+F4 need.
      on_key_down(wparam, lparam);
      break;
    case WM_COMMAND:
      on_view_command(LOWORD(wparam));
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
