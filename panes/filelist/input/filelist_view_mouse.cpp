// The file-list view's mouse buttons and movement: selection by click, drag start, rubber band, hover
// and the slow second click that renames. UI thread.
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "panes/filelist/view/file_format.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "panes/filelist/view/filelist_view.h"
#include "ui/widgets/glow/tooltips.h"

namespace g_t {

namespace {
// Turns button and move messages into clicks, bands, drags, renames and hover tips. A press
// records its point in band_start and the part hit in press_state. Moves then choose by that part:
// empty space starts a band, while an item starts an OLE drag once the pointer has gone far
// enough. The release counts as a click only if it lands on the same kind of part. Losing the
// capture drops the press and the band.
POINT point_of(LPARAM lparam) { return {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }
bool on_item(int part) { return part == filelist_view_t::hit_picture || part == filelist_view_t::hit_name; }
}  // namespace

void filelist_view_t::on_wm_lbuttondown(UINT, WPARAM, LPARAM lparam) {
  const POINT p = point_of(lparam);
  int index = -1;
  const hit_t part = hit_test(p.x, p.y, &index);
  if (on_item(part)) {
    const int n = static_cast<int>(items.size());
    if (is_shift_down()) {
      for (item_t* it : items) it->selected = 0;
      // From the focus, not the anchor; the focus stays where it was.
      const int lo = std::min(focus_index, index), hi = std::max(focus_index, index);
      // Without a focus the range starts at the first item: focus -1 and a press on item 4 select
      // 0 to 4.
      for (int k = std::max(lo, 0); k <= hi && k < n; ++k) items[k]->selected = 1;
      select_first = std::max(lo, 0);
      select_last = hi;
    } else if (is_ctrl_down()) {
      if (!items[index]->selected) {
        items[index]->selected = 1;
        const int from = focus_index >= 0 ? focus_index : index;
        // An unset start of -1 would win the minimum, so it is handled apart; for the maximum
        // below it does no harm. Span 4 to 6 with focus 6 and a press on 9 gives 4 to 9.
        select_first = select_first < 0 ? std::min(from, index) : std::min({select_first, from, index});
        select_last = std::max({select_last, from, index});
      } else {
        // Deselecting waits for the release, so that a Ctrl drag can still take this item along;
        // starting a drag forgets it.
        press_index = index;
      }
      focus_index = anchor_index = index;
    } else if (!items[index]->selected) {
      // A plain press on an item already selected changes nothing yet, so that the whole selection
      // can be dragged. The release then reduces it to the one item.
      for (item_t* it : items) it->selected = 0;
      items[index]->selected = 1;
      focus_index = anchor_index = select_first = select_last = index;
    }
    start_load_info_select();
    ::SetCapture(handle.get());
  } else if (part == hit_none) {
    ::SetCapture(handle.get());
  }
  // band_end also serves as the last pointer position, which on_wm_mousemove compares against.
  band_start = band_end = p;
  press_state = part;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void filelist_view_t::on_wm_lbuttonup(UINT message, WPARAM, LPARAM lparam) {
  ::KillTimer(handle.get(), rename_timer_id);
  // This release belongs to a double click, which has already been handled, so it must not select
  // or arm a rename.
  if (double_clicked) {
    double_clicked = 0;
    ::ReleaseCapture();
    return;
  }
  const POINT p = point_of(lparam);
  // Copied before ReleaseCapture, which sends WM_CAPTURECHANGED at once, and that handler resets
  // press_state and selecting.
  const int pressed = press_state;
  const bool banded = selecting != 0;
  press_state = hit_outside;
  selecting = 0;
  dragging = 0;
  ::ReleaseCapture();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  int index = -1;
  const int part = hit_test(p.x, p.y, &index);
  const int n = static_cast<int>(items.size());
  // Carries out the Ctrl deselection put off by the press. The range test covers a list that
  // changed in between.
  if (press_index >= 0 && press_index < n) items[press_index]->selected = 0;
  press_index = -1;
  if (banded) {
    auto_scroll = 0;
  } else if (pressed == hit_none && part == hit_none) {
    // A click on empty space clears the selection; the release of a band keeps what the band
    // chose.
    unselect_all();
  }
  const bool ctrl = is_ctrl_down(), shift = is_shift_down();
  if (pressed == part) {
    if (index >= 0 && index == focus_index && !ctrl && message == WM_LBUTTONUP && on_item(part)) {
      // Read before edit_index is overwritten: the first click on the focused item only records
      // it, and a second one on its name arms the timer. The delay leaves time for a double click
      // to cancel the rename.
      const bool second = edit_index == index;
      edit_index = index;
      if (part == hit_name && second &&
          (filesys_t::inst()->get_attributes_of(&items[index]->path) & SFGAO_CANRENAME))
        ::SetTimer(handle.get(), rename_timer_id, rename_delay(), nullptr);
    }
  }
  // The right button's release leaves the selection to the context menu that follows.
  if (message != WM_RBUTTONUP && !banded && pressed == part && on_item(part) && !ctrl && !shift) {
    // Reduces a multiple selection to the clicked item, the step that the press left open.
    for (item_t* it : items) it->selected = 0;
    items[index]->selected = 1;
    focus_index = anchor_index = select_first = select_last = index;
  }
  update_statusbar();
}

void filelist_view_t::on_wm_mousemove(LPARAM lparam) {
  const POINT p = point_of(lparam);
  // Windows also sends move messages when the pointer has not moved; acting on them would redo the
  // band for nothing.
  if (p.x == band_end.x && p.y == band_end.y) return;
  int index = -1;
  const hit_t part = hit_test(p.x, p.y, &index);
  if (part != hover_hit || index != hover_index) {
    track_leave();
    invalidate_hover_change(index, p.y);
    hover_hit = part;
    hover_index = index;
    if (!tooltips && mw) tooltips = std::make_unique<tooltips_t>(mw, handle.get());
    if (tooltips) {
      tooltips->hide();
      const std::wstring tip = hover_tip(part, index);
      if (!tip.empty()) tooltips->popup(tip.c_str(), 0, 0, 500, true);
    }
  }
  // The range test relies on the order of the hit_t values: a value added between these two would
  // start bands as well.
  if (press_state == hit_none || (mode == report_mode && press_state >= hit_folder && press_state <= hit_created)) {
    if (!selecting) {
      selecting = 1;
      edit_index = -1;
    }
  }
  if ((press_state == hit_picture || press_state == hit_name) &&
      (std::abs(p.x - band_start.x) >= drag_threshold || std::abs(p.y - band_start.y) >= drag_threshold)) {
    // Once it is a drag, the release must neither rename the item nor carry out a pending Ctrl
    // deselection.
    edit_index = -1;
    press_index = -1;
    begin_drag_and_drop_source();
  }
  // Nothing has scrolled here, so the band's start stays; update_auto_scroll below may run it
  // again with a real distance.
  if (selecting) selecting_by_mouse(0);
  band_end = p;
  update_auto_scroll(p.x, p.y);
}

void filelist_view_t::invalidate_hover_change(int index, int mouse_y) {
  const int n = static_cast<int>(items.size());
  if (mode == icon_mode) {
    // The old index may be stale after the list changed, and then adds nothing to the union.
    RECT a = hover_index >= 0 && hover_index < n ? get_item_rect(hover_index) : RECT{};
    RECT b = index >= 0 ? get_item_rect(index) : RECT{};
    RECT both;
    ::UnionRect(&both, &a, &b);
    if (!::IsRectEmpty(&both)) ::InvalidateRect(handle.get(), &both, FALSE);
    return;
  }
  // List and report modes: the full-width bands of the rows, the new one from the mouse height.
  const int h = std::max(1, get_item_height());
  if (hover_index >= 0 && hover_index < n) {
    const RECT old_rc = get_item_rect(hover_index);
    RECT band = {0, old_rc.top, list_item_width, old_rc.bottom};
    // In list mode an empty rectangle means the column has no measured width, so there is nothing
    // to redraw.
    if (mode == report_mode || old_rc.bottom > old_rc.top) ::InvalidateRect(handle.get(), &band, FALSE);
  }
  if (index >= 0) {
    // Dividing and multiplying rounds down to the row's top: a mouse height of 47 with h 20 gives
    // the band 40 to 60.
    RECT band = {0, mouse_y / h * h, list_item_width, mouse_y / h * h + h};
    ::InvalidateRect(handle.get(), &band, FALSE);
  }
}

std::wstring filelist_view_t::hover_tip(int part, int index) {
  // An empty string tells the caller to show no tip.
  if (index < 0 || index >= static_cast<int>(items.size())) return {};
  item_t* it = items[index];
  if (part == hit_name) {
    if (it->path.kind >= 3) return filesys_t::expand_everything_path(it->path.path.c_str());
    // Text that fits its cell needs no tip, so cells answer only when drawn clipped.
    if (it->name_clipped) return it->path.disp_name.c_str();
    return {};
  }
  if (mode != report_mode) return {};
  if (part == hit_folder && it->folder_clipped) return folder_cell_text(it->path);
  if ((part == hit_written && it->written_clipped) || (part == hit_created && it->created_clipped)) {
    const uint64_t t = part == hit_written ? it->written : it->created;
    wchar_t text[100];
    // FILETIME wants the 64-bit time split into its low and high halves.
    format_file_time(text, 100, FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)});
    return text;
  }
  if (part == hit_type && it->type_clipped) return it->type_name.c_str();
  if (part == hit_size && it->size_clipped) {
    wchar_t text[64];
    format_file_size(text, 64, static_cast<int64_t>(it->size));
    return text;
  }
  return {};
}

void filelist_view_t::on_wm_lbuttondblclk(LPARAM lparam) {
  // Stays set until the release or the loss of capture; meanwhile on_input_message does not take
  // the focus for a button press.
  double_clicked = 1;
  ::SetCapture(handle.get());
  // The first click of the pair armed the rename of an item already selected; the release that would
  // end it may never come here (the item opens in another pane first), and a double click never renames.
  ::KillTimer(handle.get(), rename_timer_id);
  edit_index = -1;
  const POINT p = point_of(lparam);
  int index = -1;
  if (!on_item(hit_test(p.x, p.y, &index))) return;
  // Ctrl is read now, as it may be up again when the task runs.
  const bool new_window = is_ctrl_down();
  a_sync op(1, false);
  op << [this, index, new_window] {
    if (new_window)
      open_item_in_new_window_async(index);
    else
      open_item_async(index);
  };
}

void filelist_view_t::on_wm_mouseleave() {
  hover_hit = hit_outside;
  // Forgetting the item makes a return to it count as a change, so its highlight and tip come
  // back.
  hover_index = -1;
  if (tooltips) tooltips->hide();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void filelist_view_t::on_wm_capturechanged() {
  // The capture can be lost without a release, so the press must not live on and start a band or a
  // drag at the next move.
  press_state = hit_outside;
  selecting = 0;
  auto_scroll = 0;
  double_clicked = 0;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

}  // namespace g_t
