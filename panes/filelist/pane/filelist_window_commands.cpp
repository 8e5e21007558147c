// The file-list pane's commands 1001 to 1078: layouts, sizes and modes, sorting, searches, history,
// edits, the open commands and the external commands. UI thread.
#include <vector>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "filesys/shell/ex_command.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/pane_openers.h"

namespace g_t {

namespace {

// The new layout of a mode command (1001 file list, 1002 viewer, 1003 player): the mode's window layout
// after an even one, its full-screen layout after an odd one; -1 when the mode is already shown.
int mode_layout(int command, int layout) {
  // Each mode owns two neighbouring layouts: 1001 has 0 and 1, 1002 has 2 and 3, 1003 has 4 and 5.
  // Command 1003 during layout 3 gives base 4 plus 3 % 2, so 5 and still full screen; command 1002
  // during layout 3 gives -1.
  const int base = 2 * (command - 1001);
  if (layout == base || layout == base + 1) return -1;
  return base + (layout % 2);
}

// What one open command passes to the view's open_any. The opener decides which pane takes the
// paths, the three flags decide which paths are taken and whether a new window is used.
struct open_row_t {
  int id;
  bool new_window, selection, real_path;
  void (*opener)(pane_host_t*, path_t**, int);
};
// Ids 1063 to 1070 repeat 1051 to 1058 with real_path set, so a row and its twin lie 12 apart.
// Every id that on_command routes to open_command needs a row here, otherwise the command does
// nothing.
const open_row_t open_rows[] = {
    {1051, false, false, false, pane_openers::by_kind},   {1052, true, false, false, pane_openers::by_kind},
    {1053, false, false, false, pane_openers::in_filer},  {1054, true, false, false, pane_openers::in_filer},
    {1055, false, true, false, pane_openers::in_viewer},  {1056, true, true, false, pane_openers::in_viewer},
    {1057, false, true, false, pane_openers::in_player},  {1058, true, true, false, pane_openers::in_player},
    {1063, false, false, true, pane_openers::by_kind},    {1064, true, false, true, pane_openers::by_kind},
    {1065, false, false, true, pane_openers::in_filer},   {1066, true, false, true, pane_openers::in_filer},
    {1067, false, true, true, pane_openers::in_viewer},   {1068, true, true, true, pane_openers::in_viewer},
    {1069, false, true, true, pane_openers::in_player},   {1070, true, true, true, pane_openers::in_player},
};

// The pointers lead into the items themselves and own nothing. They are good only as long as the
// items stay listed, so use them at once and don't keep them.
std::vector<path_t*> selected_paths(const filelist_view_t* view) {
  std::vector<path_t*> paths;
  for (filelist_view_t::item_t* item : view->items)
    if (item->selected) paths.push_back(&item->path);
  return paths;
}

}  // namespace

// The address window moves first, because update_ui then sets the check marks from the state the
// move has left. The same order holds for prev_async and next_async.
void filelist_window_t::up_async() {
  address_window->up_async();
  update_ui();
}

void filelist_window_t::prev_async() {
  address_window->prev_async();
  update_ui();
}

void filelist_window_t::next_async() {
  address_window->next_async();
  update_ui();
}

// False means only that the keyboard focus is not on the view. With the focus there and nothing
// selected, no external command runs, yet the result is still true.
bool filelist_window_t::exec_command(int slot) {
  if (::GetFocus() != view->hwnd()) return false;
  std::vector<path_t*> paths = selected_paths(view.get());
  if (!paths.empty()) ex_command_t::execute(slot, paths.data(), static_cast<int>(paths.size()));
  return true;
}

LRESULT filelist_window_t::open_command(int id, LPARAM lparam) {
  for (const open_row_t& row : open_rows) {
    if (row.id != id) continue;
    // The casts to short keep the sign: screen coordinates left of or above the primary monitor
    // are negative, and 0xFFF6 has to become -10, not 65526.
    const short x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
    // Only both coordinates together mean "no point". A real point may share one of them with
    // no_point, so neither may be tested alone.
    const bool has_point = !(x == no_point && y == no_point);
    POINT p = {x, y};
    if (has_point) ::ScreenToClient(view->hwnd(), &p);
    return view->open_any(has_point, p.x, p.y, row.new_window, row.selection, row.real_path, row.opener);
  }
  return 0;
}

void filelist_window_t::search_in_playlist() {
  const int at = view->focus_index;
  // The focus index is -1 when no item has the focus, and this check also keeps the lookup below
  // inside the list.
  if (at < 0 || at >= static_cast<int>(view->items.size())) return;
  pl_item_t* node = nullptr;
  {
    lock_t fs_lock(filesys_t::inst()->cs);
    const path_t& path = view->items[static_cast<size_t>(at)]->path;
    if (path.is_pl_item && path.pl_item) {
      node = path.pl_item;
      // This hold is taken while the file system's lock still protects the node. It keeps the node
      // alive through the search, which runs after the lock is gone; the release at the end gives
      // it back.
      node->ref_count.fetch_add(1);
    }
  }
  if (!node) return;
  mw->search_playlist_item(node);
  node->release();
}

// Runs of ids are handled by range first, single ids by the switch. The result is 1 for a handled
// command and 0 for an unknown one, except that the open commands return what open_any gives.
LRESULT filelist_window_t::on_command(int id, LPARAM lparam) {
  using sizes_t = filelist_tool_window_t;
  if (id >= 1001 && id <= 1003) {
    const int next = mode_layout(id, mw->get_layout());
    if (next >= 0) mw->change_layout(next);
    return 1;
  }
  if (id >= 1007 && id <= 1016) {
    // Ten ids map to table positions 0 to 9, so the table needs at least ten sizes.
    set_thumb_size(sizes_t::sizes[id - 1007]);
    return 1;
  }
  if (id >= 1017 && id <= 1026) {
    // The ids run against the counts: 1017 sets 10 items, 1020 sets 7 and 1026 sets 1.
    set_thumb_count(1027 - id);
    return 1;
  }
  if (id >= filelist_column_window_t::unsorted_command && id <= 1046) {
    column_window->set_sort(id);
    return 1;
  }
  if (id >= 1071 && id <= 1076) {
    column_window->on_command(id);
    return 1;
  }
  if ((id >= 1051 && id <= 1058) || (id >= 1063 && id <= 1070)) return open_command(id, lparam);
  // State 1 of this button means that thumbnails are sized by a count of items, any other state by
  // pixels. Commands 1030 and 1033 both depend on it.
  toolbar_t::item_t* relative = tool_window->get_tl_item(1033);
  switch (id) {
    case 1004:
    case 1005: {
      std::vector<path_t*> paths = selected_paths(view.get());
      // An empty selection leaves the clipboard as it was. The last argument tells cut (1004) from
      // copy (1005).
      if (!paths.empty()) view->copy_to_clipboard(paths.data(), static_cast<int>(paths.size()), id == 1004);
      return 1;
    }
    case 1006:
      view->paste_from_clipboard(&view->path);
      return 1;
    case 1027:
    case 1028:
    case 1029: {
      // The task holds a bare pointer to the pane, so the pane has to live until the task has run.
      filelist_window_t* pane = this;
      a_sync(1, false) << [pane, id] {
        if (id == 1027) pane->next_async();
        else if (id == 1028) pane->prev_async();
        else pane->up_async();
      };
      return 1;
    }
    case 1030:
    case 1031:
    case 1032:
      // The three view buttons work as a group: the chosen one gets state 1 and the other two 0.
      for (int mode = 1030; mode <= 1032; ++mode) tool_window->get_tl_item(mode)->state = mode == id ? 1 : 0;
      if (id == 1031 || id == 1032) {
        set_mode(id - 1030);
      } else {
        // Icon view has no set_mode call of its own; choosing a size or count for the current
        // slider position takes its place.
        const int p = tool_window->trackbar->pos;
        if (relative->state == 1) set_thumb_count(sizes_t::counts[p]);
        else set_thumb_size(sizes_t::sizes[p]);
      }
      return 1;
    case 1033:
      tool_window->get_tl_item(1031)->state = 0;
      tool_window->get_tl_item(1032)->state = 0;
      if (relative->state == 1) {
        relative->state = 0;
        // Pixel sizes and counts each have their own remembered position, pos and r_pos, so
        // switching back and forth brings back the earlier setting of each.
        set_thumb_size(sizes_t::sizes[pos]);
      } else {
        relative->state = 1;
        set_thumb_count(sizes_t::counts[r_pos]);
      }
      return 1;
    case 1047:
      tool_window->search_next();
      return 1;
    case 1048:
      tool_window->search_prev();
      return 1;
    case 1049: {
      filelist_tool_window_t* strip = tool_window.get();
      a_sync(1, false) << [strip] { strip->search_everything_async(); };
      return 1;
    }
    case 1060:
      mw->change_layout(mw->get_layout() % 2 == 0 ? 1 : 0);
      return 1;
    case 1061:
      view->undo();
      return 1;
    case 1062:
      view->redo();
      return 1;
    case 1077:
      // The message after this selects the whole text of the search box, so that typing replaces
      // the previous search.
      mw->set_focus_later(tool_window->search_box);
      ::SendMessageW(tool_window->search_box, EM_SETSEL, 0, -1);
      return 1;
    case 1078:
      search_in_playlist();
      return 1;
  }
  return 0;
}

}  // namespace g_t
