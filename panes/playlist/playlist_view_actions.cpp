// The playlist view's actions: opening the focus row, the selection or a target, the double-click open
// in the player, the three mark toggles, the view's command codes 8 to 14, the context menu, the
// properties dialog and the external commands. UI thread.
#include <windows.h>
#include <windowsx.h>

#include <cstring>
#include <utility>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/shell/ex_command.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_prop_window.h"
#include "panes/playlist/playlist_seams.h"
#include "panes/playlist/playlist_view.h"
#include "ui/widgets/pane_host.h"

namespace g_t {

namespace {

// Makes records of path texts on the calling fiber, skipping texts that name nothing.
std::vector<path_t> make_paths(const std::vector<std::wstring>& texts) {
  std::vector<path_t> paths;
  for (const std::wstring& text : texts) {
    path_t path;
    // Skipped texts leave no gap, so an index in the result need not match the index in texts.
    if (filesys_t::inst()->make_path(path, text.c_str())) paths.push_back(std::move(path));
  }
  return paths;
}

// Replaces the clipboard's content with the text. If the clipboard can't be opened, or a later
// step fails, it returns without telling the caller.
void put_on_clipboard(HWND owner, const std::wstring& text) {
  if (!::OpenClipboard(owner)) return;
  ::EmptyClipboard();
  // One more character for the terminating null that CF_UNICODETEXT needs: "ab" takes (2 + 1) * 2
  // = 6 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = ::GlobalLock(block)) {
      std::memcpy(p, text.c_str(), bytes);
      ::GlobalUnlock(block);
      // On success the system owns the block and it must not be freed here; on failure it is still
      // ours.
      if (!::SetClipboardData(CF_UNICODETEXT, block)) ::GlobalFree(block);
    } else {
      ::GlobalFree(block);
    }
  }
  ::CloseClipboard();
}

}  // namespace

// Collects path records from one of three sources and hands them to the action in an async
// operation. target wins over selection, and without either the focus row is used. Returns 0 only
// when the mouse form misses a name; 1 means the command was taken, even if no path came of it.
int playlist_view_t::open_any(bool by_mouse, int x, int y, bool new_window, bool selection, bool target,
                              const action_t& action) {
  int row = -1;
  if (by_mouse && hit_test(x, y, &row) != hit_name) return 0;
  // Runs the normal press handling first, so that a click on an unselected row moves the selection
  // and the focus row there before they are read below.
  if (by_mouse) ::SendMessageW(handle.get(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  std::vector<path_t> paths;
  std::vector<std::wstring> texts;
  filesys_t* fs = filesys_t::inst();
  if (target) {
    if (focus_row >= 0 && focus_row < rows_size()) {
      path_t record;
      if (fs->make_path_from_pl_item(record, rows[static_cast<size_t>(focus_row)])) {
        // Here the entry's unique path is opened rather than the path the entry itself gives.
        const std::wstring unique = fs->get_unique_path(&record);
        path_t resolved;
        if (fs->make_path(resolved, unique.c_str())) paths.push_back(std::move(resolved));
      }
    }
  } else if (selection) {
    std::vector<pl_item_t*> nodes = hold_top_level_selection();
    // The texts are copied while the nodes are held, so the references can go back before the
    // records are made.
    for (pl_item_t* node : nodes) texts.push_back(node->get_fullpath());
    release_all(nodes);
    paths = make_paths(texts);
  } else if (focus_row >= 0 && focus_row < rows_size()) {
    path_t record;
    if (fs->make_path_from_pl_item(record, rows[static_cast<size_t>(focus_row)])) paths.push_back(std::move(record));
  }
  if (!paths.empty()) {
    pane_host_t* window = new_window ? mw->clone() : mw;
    if (!window) throw failed_t();
    wid_scope_t scope(window_index_of(window));
    // The operation may outlive this call, so the lambda shares ownership of the records. The
    // pointers passed to the action lead into this vector and are good only as long as it lives.
    auto shared = std::make_shared<std::vector<path_t>>(std::move(paths));
    a_sync(1, false) << [window, shared, action] {
      std::vector<path_t*> list;
      for (path_t& path : *shared) list.push_back(&path);
      action(window, list.data(), static_cast<int>(list.size()));
    };
  }
  // Ends the press sent above: the WM_CAPTURECHANGED handler clears the press state, so a later
  // move can't turn it into a drag.
  if (by_mouse) {
    ::ReleaseCapture();
    ::SendMessageW(handle.get(), WM_CAPTURECHANGED, 0, 0);
  }
  return 1;
}

void playlist_view_t::open_double_click(int row, bool new_window) {
  if (row < 0 || row >= rows_size()) return;
  pane_host_t* window = new_window ? mw->clone() : mw;
  if (!window) return;
  // The text is taken now because the row number may mean another node, or none, once the
  // operation runs.
  const std::wstring text = rows[static_cast<size_t>(row)]->get_fullpath();
  a_sync(1, false) << [window, text] {
    wid_scope_t scope(window_index_of(window));
    path_t path;
    bool made = false;
    a_wait([&] { made = filesys_t::inst()->make_path(path, text.c_str()); });
    if (!made) throw failed_t();
    window->open_player_path_async(&path, true);
  };
}

namespace {

// The row a command form acts on: the clicked name (pressed first like a click) or the selection start.
template <typename node_form_t>
int toggle_command(playlist_view_t* view, bool by_mouse, int x, int y, const node_form_t& node_form) {
  // Without the mouse this may be -1, which the range check below turns into no action; the result
  // is still 1.
  int row = view->sel_start;
  if (by_mouse) {
    if (view->hit_test(x, y, &row) != playlist_view_t::hit_name) return 0;
    ::SendMessageW(view->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  }
  if (row >= 0 && row < view->rows_size())
    node_form(view->rows[static_cast<size_t>(row)], view->is_selected(row));
  if (by_mouse) {
    ::ReleaseCapture();
    ::SendMessageW(view->hwnd(), WM_CAPTURECHANGED, 0, 0);
  }
  return 1;
}

}  // namespace

int playlist_view_t::toggle_shuffle(bool by_mouse, int x, int y) {
  return toggle_command(this, by_mouse, x, y, [this](pl_item_t* n, bool s) { toggle_shuffle(n, s); });
}
int playlist_view_t::toggle_pin(bool by_mouse, int x, int y) {
  return toggle_command(this, by_mouse, x, y, [this](pl_item_t* n, bool s) { toggle_pin(n, s); });
}
int playlist_view_t::toggle_play_mode(bool by_mouse, int x, int y) {
  return toggle_command(this, by_mouse, x, y, [this](pl_item_t* n, bool s) { toggle_play_mode(n, s); });
}

namespace {

// The nodes a toggle changes: the whole selection when the clicked node lies in it, else the node alone.
std::vector<pl_item_t*> toggle_targets(playlist_view_t* view, pl_item_t* node, bool in_selection) {
  std::vector<pl_item_t*> nodes;
  if (in_selection && view->sel_start >= 0) {
    // The end is checked against the rows as well: start 3 and count 4 with 5 rows gives rows 3
    // and 4.
    for (int i = view->sel_start; i < view->sel_start + view->sel_count && i < view->rows_size(); ++i)
      nodes.push_back(view->rows[static_cast<size_t>(i)]);
  } else {
    nodes.push_back(node);
  }
  // One reference each, so the nodes outlive any rebuilding of the rows by the setters. The caller
  // gives them back with release_all().
  for (pl_item_t* n : nodes) n->ref_count.fetch_add(1);
  return nodes;
}

}  // namespace

void playlist_view_t::toggle_shuffle(pl_item_t* node, bool in_selection) {
  // The new value comes from the clicked node alone and goes to every target, so a mixed selection
  // ends up uniform instead of each node flipping.
  const bool value = !node->is_shuffle;
  std::vector<pl_item_t*> nodes = toggle_targets(this, node, in_selection);
  filesys_t::inst()->set_shuffle_pl_items(nodes.data(), static_cast<int>(nodes.size()), value);
  release_all(nodes);
}

void playlist_view_t::toggle_pin(pl_item_t* node, bool in_selection) {
  const bool value = !node->is_pin;
  std::vector<pl_item_t*> nodes = toggle_targets(this, node, in_selection);
  filesys_t::inst()->set_pin_pl_items(nodes.data(), static_cast<int>(nodes.size()), value);
  release_all(nodes);
}

void playlist_view_t::toggle_play_mode(pl_item_t* node, bool in_selection) {
  // Steps through 0, 1, 2, 3 and back: mode 3 gives (3 + 1) % 4 = 0. The other targets take this
  // value whatever mode they had.
  const uint32_t value = (node->play_mode + 1) % 4;
  std::vector<pl_item_t*> nodes = toggle_targets(this, node, in_selection);
  filesys_t::inst()->set_play_mode_pl_items(nodes.data(), static_cast<int>(nodes.size()), value);
  release_all(nodes);
}

void playlist_view_t::on_view_command(int code) {
  // Below this line the selected range lies wholly inside rows, so the codes that index it need no
  // checks of their own.
  if (sel_start < 0 || sel_count < 1 || sel_start + sel_count > rows_size()) return;
  // Indexed by code - 8: code 9 gives mode 2 and code 11 gives mode 1.
  static constexpr uint32_t sort_modes[] = {0, 2, 3, 1};  // codes 8 to 11
  if (code >= 8 && code <= 11) {
    std::vector<pl_item_t*> nodes(rows.begin() + sel_start, rows.begin() + sel_start + sel_count);
    for (pl_item_t* n : nodes) n->ref_count.fetch_add(1);
    filesys_t::inst()->set_sort_mode_pl_items(nodes.data(), static_cast<int>(nodes.size()), sort_modes[code - 8]);
    release_all(nodes);
    return;
  }
  if (code == 12 || code == 13) {
    pl_item_t* node = rows[static_cast<size_t>(sel_start)];
    // Copying works for a single entry that is not bound to a path itself.
    if (sel_count != 1 || node->is_path_assign) return;
    path_t record;
    if (!filesys_t::inst()->make_path_from_pl_item(record, node)) return;
    // Code 12 copies the path as the record has it, code 13 its unique path.
    const std::wstring text = code == 12 ? std::wstring(record.path.c_str()) : filesys_t::inst()->get_unique_path(&record);
    if (!text.empty()) put_on_clipboard(handle.get(), text);
    return;
  }
  if (code == 14) show_item_prop();
}

void playlist_view_t::show_popup() {
  std::vector<path_t> paths;
  // The test of sel_start inside the condition stops the loop before rows is indexed with -1.
  for (int i = sel_start; sel_start >= 0 && i < sel_start + sel_count && i < rows_size(); ++i) {
    pl_item_t* node = rows[static_cast<size_t>(i)];
    path_t record;
    if (!node->is_placeholder && filesys_t::inst()->make_path_from_pl_item(record, node)) paths.push_back(std::move(record));
  }
  if (paths.empty()) return;
  std::vector<path_t*> list;
  // Pointers are taken only once paths is complete, because push_back can move the records to new
  // memory.
  for (path_t& path : paths) list.push_back(&path);
  if (playlist_seams_t::inst().show_context_menu) playlist_seams_t::inst().show_context_menu(mw, list.data(), static_cast<int>(list.size()));
}

void playlist_view_t::show_item_prop() {
  if (sel_count != 1 || sel_start < 0 || sel_start >= rows_size()) return;
  playlist_prop_window_t dialog(mw->get_handle(), rows[static_cast<size_t>(sel_start)]);
}

bool playlist_view_t::exec_command(int n) {
  // False means only that the view lacks the keyboard focus. With the focus the answer is true,
  // even when the selection was unfit and nothing was run.
  if (::GetFocus() != handle.get()) return false;
  std::vector<pl_item_t*> nodes = hold_top_level_selection();
  // All or nothing: an empty selection or one unbound node cancels the command instead of running
  // it on part of the selection.
  bool all_bound = !nodes.empty();
  std::vector<path_t> paths;
  for (pl_item_t* node : nodes) {
    if (!node->is_path_assign) all_bound = false;
    else paths.push_back(node->path);
  }
  release_all(nodes);
  if (!all_bound) return true;
  std::vector<path_t*> list;
  for (path_t& path : paths) list.push_back(&path);
  ex_command_t::execute(n, list.data(), static_cast<int>(list.size()));
  return true;
}

}  // namespace g_t
