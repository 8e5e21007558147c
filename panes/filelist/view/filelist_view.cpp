// Construction, reset and destruction of the file-list view, its listing and its settings. UI thread.
#include "panes/filelist/view/filelist_view.h"

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "core/threads/work_mgr.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/input/filelist_drop_source.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/glow/tooltips.h"

namespace g_t {

filelist_view_t::filelist_view_t()
    : dx11_res(dx11_res_t::inst()), work_id(work_mgr_t::inst().make_work_id()), lock(cs_t::inst()) {
  drop_source.attach(new drop_source_t(this));
}

filelist_view_t::~filelist_view_t() {
  drop_source->view = nullptr;  // drag callbacks that still arrive do nothing
  ::RevokeDragDrop(handle.get());
  update_config_params();
  unregister_view(this);
  end_loaders();
  free_retired_icons();
  {
    lock_t hold(lock);
    drop_all_items();
    if (pl_node) pl_node->release();
  }
  eco_timer.reset();
}

void filelist_view_t::drop_all_items() {
  // An open name editor would commit to whatever item takes its index in the next list.
  cancel_edit_name();
  edit_index = -1;
  for (item_t* item : items) item->drop_from_list();
  items.clear();
}

void filelist_view_t::set_items(std::vector<item_t*> fresh) {
  {
    lock_t hold(lock);
    drop_all_items();
    items = std::move(fresh);
    for (size_t i = 0; i < items.size(); ++i) items[i]->list_pos = static_cast<int32_t>(i);
    info_count = fast_info_count = 0;
    for (item_t* item : items) {
      info_count += item->info_done ? 1 : 0;
      fast_info_count += item->fast_info_done ? 1 : 0;
    }
    focus_index = anchor_index = select_first = select_last = -1;
    sorted_column = last_sort_column = -1;
    sorted_ascending = last_sort_ascending = 1;
    icon_heights.clear();
    range_centre = -1;
  }
  update_list_mode_columns();
  update_scroll_range();
  sort_items();
  update_statusbar();
}

void filelist_view_t::reset() {
  {
    lock_t hold(lock);
    path = path_t();
    has_listing = false;
    drop_all_items();
    // The input state of the last user goes too: a spare window starts as a new one does.
    for (HWND editor : {name_editor, name_editor_h_scroll})
      if (editor) ::SetWindowTextW(editor, L"");
    edit_text.clear();
    wheel_rest = wheel_dir = 0;
    press_state = hit_outside;
    press_index = drop_index = -1;
    double_clicked = 0;
    type_ahead.clear();
    type_ahead_time = 0;
    pan_start = pan_start_pos = {};
    zoom_start_distance = zoom_start_pos = 0;
    thumb_size = 256;
    thumb_count = -1;
    // The view's DPI, not 96: a reset window keeps its monitor.
    max_column_width = scale(512);
    column_gap = scale(4);
    drag_threshold = scale(16);
    info_count = fast_info_count = 0;
    scan_start = 0;
    restart_scans(0);
    thumb_range_size = 10000;
    gpu_range_size = icon_range_size = 1000;
    for (int32_t* r : {thumb_range, gpu_range, icon_range}) r[0] = r[1] = 0;
    range_centre = focus_index = anchor_index = -1;
    hover_hit = hit_outside;
    hover_index = -1;
    top_index = 0;
    selecting = dragging = drop_over = auto_scroll = 0;
    auto_scroll_last = band_start = band_end = {};
    auto_scroll_acc = 0;
    select_first = select_last = -1;
    reverse_scan = 0;
    sorted_column = last_sort_column = -1;
    sorted_ascending = last_sort_ascending = 1;
    list_columns.clear();
    icon_heights.clear();
    if (pl_node) pl_node->release();
    pl_node = nullptr;
    pl_node_seen = 0;
  }
  if (tooltips) tooltips->hide();
  if (on_path) on_path(path);
}

void filelist_view_t::update_config_params() {
  config_params_t* config = config_params_t::inst();
  config->filelist_mode = mode;
  if (!flw) return;
  // The size state the next window starts with: relative or absolute, and the last of each.
  config->filelist_relative = thumb_count != -1 ? 1 : 0;
  config->filelist_pos = flw->pos;
  config->filelist_r_pos = flw->r_pos;
}

int filelist_view_t::calc_text_width(const wchar_t* text) const {
  HDC dc = ::GetDC(handle.get());
  HGDIOBJ old = ::SelectObject(dc, font.get());
  RECT rc = {0, 0, 0, line_height};
  ::DrawTextW(dc, text, -1, &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  ::SelectObject(dc, old);
  ::ReleaseDC(handle.get(), dc);
  return rc.right > 1 ? rc.right : 1;
}

}  // namespace g_t
