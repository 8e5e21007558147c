// The file-list view's display mode, image size, thumbnails per row and DPI. UI thread.
#include <algorithm>

#include "core/base/cs.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

// Changes how the file list is laid out: its display mode, picture size and DPI. The mode and
// picture setters note the top-left item, change the state, recompute the scroll range and scroll
// back to that item. The picture size is either fixed, with thumb_count at -1, or derived from
// thumb_count by update_img_sz. Setters call each other while holding the view lock, so that lock
// has to be re-entrant.
void filelist_view_t::apply_mode_metrics() {
  if (mode == icon_mode) {
    margin = icon_margin;
    spacing = text_pad = icon_spacing;
  } else if (mode == list_mode) {
    margin = list_margin;
    spacing = text_pad = list_spacing;
  } else {
    margin = report_margin;
    spacing = report_spacing;
    text_pad = report_text_pad;
  }
  if (mode != icon_mode) thumb_size = line_height;
}

void filelist_view_t::set_mode(mode_t m) {
  lock_t hold(lock);
  if (m == mode) return;
  // Taken while the old mode and its metrics are still in place; show_item brings the same item
  // back below.
  int t = get_left_top_index();
  // True only on entering or leaving report mode: icon to list compares false with false, and the
  // owner is not laid out again.
  const bool header_changes = (mode == report_mode) != (m == report_mode);
  mode = m;
  apply_mode_metrics();
  // Only icon-mode rows animate: a timer left running would repaint the new mode for nothing.
  if (mode != icon_mode && repaint_timer_on) {
    ::KillTimer(handle.get(), repaint_timer_id);
    repaint_timer_on = 0;
  }
  if (header_changes && flw) flw->layout();
  if (mode == list_mode) update_list_mode_columns();
  if (mode == report_mode && h_bar()) h_bar()->set_pos(0);
  reset_disp_name_srv();
  update_scroll_range(true);
  show_item(t);
  update_config_params();
}

void filelist_view_t::resume_thumb_loaders() {
  if (thumb_size < 64) return;  // pictures are shown from 64 pixels on
  for (load_thumb_thread_t* t : load_thumb_threads) {
    t->update_seq();
    t->suspended = false;
  }
}

void filelist_view_t::set_thumb_size(int s) {
  lock_t hold(lock);
  int t = get_left_top_index();
  set_mode(icon_mode);
  // With -1, update_img_sz returns at once, so a later resize keeps the fixed size.
  thumb_count = -1;
  thumb_size = s;
  if (flw) flw->pos = filelist_tool_window_t::pos_of_size(s);  // where relative mode returns to
  resume_thumb_loaders();
  reset_disp_name_srv();
  update_scroll_range(true);
  show_item(t);
  update_config_params();
}

void filelist_view_t::set_thumb_count(int n) {
  lock_t hold(lock);
  int t = get_left_top_index();
  set_mode(icon_mode);
  thumb_count = n;
  // More pictures per row mean a lower position: n = 1 gives slider_positions - 1, and n >=
  // slider_positions gives 0.
  if (flw) flw->r_pos = std::clamp(filelist_tool_window_t::slider_positions - n, 0, filelist_tool_window_t::slider_positions - 1);
  update_img_sz();
  // Has to follow update_img_sz, because the 64-pixel test reads the new thumb_size.
  resume_thumb_loaders();
  update_scroll_range(true);
  show_item(t);
  update_config_params();
}

void filelist_view_t::update_img_sz() {
  if (thumb_count <= 0) return;
  lock_t hold(lock);
  scrollbar_t* v = v_bar();
  int limit = client_height - 2 * (margin + 2 * (line_height + spacing));
  // With 1000 pixels left beside the scroll bar, 5 per row and margin and spacing of 4, a picture
  // gets 1000 / 5 - 16 = 184. A low window cuts that to limit, but 32 is the floor even when limit
  // is smaller or negative.
  int s = std::max(32, std::min((pane_width() - (v ? v->calc_size() : 0)) / thumb_count - 2 * (margin + spacing),
                                limit));
  if (s != thumb_size) {
    thumb_size = s;
    reset_disp_name_srv();
  }
}

void filelist_view_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  icon_margin = scale(4);
  icon_spacing = scale(4);
  list_margin = scale(8);
  list_spacing = scale(2);
  report_margin = scale(8);
  report_spacing = scale(2);
  report_text_pad = scale(4);
  max_column_width = scale(512);
  column_gap = scale(4);
  drag_threshold = scale(16);
  font.set(scale(18));
  // The editors were given the old font, which font.set has deleted.
  for (HWND editor : {name_editor, name_editor_h_scroll})
    if (editor) ::SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  if (tooltips) tooltips->change_dpi(new_dpi);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font.get());
  TEXTMETRICW tm = {};
  if (::GetTextMetricsW(dc, &tm)) line_height = tm.tmHeight;
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // Copies the rescaled values into the current mode's metrics, so it comes after line_height is
  // measured with the new font.
  apply_mode_metrics();
  reset_disp_name_srv();
  update_img_sz();
  update_scroll_pos();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void filelist_view_t::reset_disp_name_srv() {
  lock_t hold(lock);
  for (item_t* it : items) {
    it->name_tex.release();
    it->name_srv.reset();
    it->name_width = 0;
    it->name_clipped = 0;
    it->folder_tex.release();
    it->folder_srv.reset();
    it->folder_width = it->written_width = it->type_width = it->size_width = it->created_width = 0;
    it->folder_clipped = it->written_clipped = it->type_clipped = it->size_clipped = it->created_clipped = 0;
    it->name_lines = 0;
  }
}

}  // namespace g_t
