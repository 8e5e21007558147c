// The playlist view's life: construction, destruction, reset and the metrics of a DPI. UI thread.
#include "panes/playlist/playlist_view.h"

#include <windows.h>
#include <commctrl.h>
#include <imm.h>

#include <utility>

#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "core/base/trace.h"
#include "panes/playlist/playlist_drop.h"
#include "panes/playlist/playlist_icon_threads.h"
#include "panes/playlist/playlist_links.h"
#include "panes/playlist/playlist_window.h"
#include "ui/device/dx11.h"

namespace g_t {

// Builds the view's window, name editor, fonts, tooltips, icon threads and drop target, and tears
// them down again. Registration with the message hook, the view registry and OLE comes late in
// construction and is undone early in destruction, so outside callers meet only a view whose parts
// exist. reset() empties the same state but keeps the window and the threads, which is why the
// fields the threads read change under the lock. change_dpi() derives the metrics and fonts afresh
// and then the scroll position that depends on them.
playlist_view_t::playlist_view_t(playlist_window_t* plw) : plw(plw), mw(plw->mw), lock(cs_t::inst()) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  window_class_t options;
  options.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  create_child(L"playlist_view_t", plw->hwnd(), options);
  ::MoveWindow(handle.get(), 0, 0, 300, 100, FALSE);
  name_editor.reset(::CreateWindowExW(0, L"EDIT", L"",
                                      WS_CHILD | ES_LEFT | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_MULTILINE |
                                          ES_WANTRETURN,
                                      0, 0, 16, 16, handle.get(), nullptr, ::GetModuleHandleW(nullptr), nullptr));
  TRACE(name_editor.get() != nullptr);
  font.set(18);
  font_bold.set(18, 700);
  text_height = get_font_height(font.get());
  ::SendMessageW(name_editor.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  // A starting size only; WM_SIZE fits the buffer to the client area.
  back_dc.resize(16, 16);
  strip = dx11_t::inst()->d2d_img16_bmp;
  tooltips = std::make_unique<tooltips_t>(mw, handle.get());
  load_icons_fast_thread = std::make_unique<load_icons_fast_thread_t>(this);
  load_icons_thread = std::make_unique<load_icons_thread_t>(this);
  load_icons_overlay_thread = std::make_unique<load_icons_overlay_thread_t>(this);
  ::ImmAssociateContext(handle.get(), nullptr);
  message_hook_mgr_t::inst()->attach(this);
  ::SetWindowSubclass(name_editor.get(), editor_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  register_playlist_view(this);
  // The view keeps the creation reference and gives it back with Release() in the destructor,
  // after RevokeDragDrop has dropped OLE's own.
  drop_target = new drop_target_t(this);
  mw->register_drag_drop(handle.get(), drop_target);
  ::ShowWindow(handle.get(), SW_SHOW);
}

playlist_view_t::~playlist_view_t() {
  unregister_playlist_view(this);
  // OLE must not call a target whose view is gone.
  ::RevokeDragDrop(handle.get());
  drop_target->Release();
  message_hook_mgr_t::inst()->detach(this);
  tooltips.reset();
  // The threads release the nodes of their batches before they end.
  load_icons_fast_thread.reset();
  load_icons_thread.reset();
  load_icons_overlay_thread.reset();
  {
    // rows owns one reference per node while disp_rows borrows the same pointers, so both are
    // emptied in one locked step.
    lock_t l(lock);
    release_all(rows);
    disp_rows.clear();
    // The member is null before release() runs, so nothing can reach the node through it
    // afterwards.
    if (search_hit) std::exchange(search_hit, nullptr)->release();
  }
  ::RemoveWindowSubclass(name_editor.get(), editor_proc, 1);
  release_rename_target();
  name_editor.reset();
  destroy();
}

void playlist_view_t::reset() {
  {
    lock_t l(lock);
    is_drop_hover = is_drag_source = 0;
    drop_insert_row = drop_into_row = -1;
    release_all(rows);
    disp_rows.clear();
    press_hit = hover_hit = hit_outside;
    press_row = hover_row = -1;
    press_point = {};
    press_state = hit_outside;
    focus_row = 0;
    // A negative sel_start makes is_selected() false for every row, so this means no selection.
    sel_start = sel_count = -1;
    is_rubber_band = is_double_click = 0;
    in_scroll_band = 0;
    scroll_band_point = {};
    scroll_band_acc = 0;
    first_normal_slot = last_normal_slot = 0;
    // Each pass starts over at row 0 with nothing examined, since its old position refers to rows
    // that are gone.
    fast_pass = icons_pass = overlay_pass = icon_pass_t();
    icon_pass_limit = 200;
    if (search_hit) std::exchange(search_hit, nullptr)->release();
  }
  last_search_text.clear();
  last_results.clear();
  ::SetWindowTextW(name_editor.get(), L"");
  is_editing = 0;
  ::ShowWindow(name_editor.get(), SW_HIDE);
  release_rename_target();
  saved_name.clear();
  wheel_rest_v = wheel_dir_v = wheel_rest_h = wheel_dir_h = 0;
  pan_start = pan_start_pos = {};
  tooltips->hide();
}

void playlist_view_t::device_restored() {
  toolkit_window_t::device_restored();
  dx11_t::inst()->renew(strip);
}

void playlist_view_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  margin = scale(2);
  mark_width = scale(24);
  icon_size = scale(16);
  indent = scale(8);
  font.set(scale(18));
  font_bold.set(scale(18), 700);
  text_height = get_font_height(font.get());
  {
    lock_t l(lock);
    // The cached widths were measured with the old fonts. Only this window's slot is cleared, as a
    // node keeps separate view data per window.
    for (pl_item_t* node : rows) node->view[wid].name_width = node->view[wid].bold_name_width = 0;
  }
  tooltips->change_dpi(new_dpi);
  ::SendMessageW(name_editor.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  // The row height, text_height + 2 * margin, has changed by now, so this must come after both are
  // set.
  update_scroll_pos();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void playlist_view_t::release_all(std::vector<pl_item_t*>& nodes) {
  // Gives back one reference per entry and empties the list, so a second call does nothing. For
  // rows the caller holds the lock.
  for (pl_item_t* node : nodes) node->release();
  nodes.clear();
}

void playlist_view_t::release_rename_target() {
  if (rename_target) std::exchange(rename_target, nullptr)->release();
}

}  // namespace g_t
