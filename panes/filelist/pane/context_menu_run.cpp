// Carrying out the chosen entry of the context menu: the shell's own entries, the shell's Delete and
// Properties where the program takes them over, and the program's own entries. Open requests start as
// async operations on copies of the paths, so they outlive the menu. UI thread.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/shell/ex_command.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/pane/context_menu.h"
#include "panes/filelist/view/filelist_view.h"
#include "ui/device/language.h"

namespace g_t::context_menu {

namespace {

// Copies of the menu's paths for the operations it starts.
struct path_copies_t {
  path_copies_t(path_t** source, int count) {
    for (int i = 0; i < count; ++i) paths.push_back(*source[i]);
    // A second loop, because push_back may move the elements and leave earlier pointers dangling.
    // For the same reason `paths` must not grow later, and a copy of this struct would point into
    // the original; it is shared by shared_ptr instead.
    for (path_t& p : this->paths) pointers.push_back(&p);
  }
  std::vector<path_t> paths;
  std::vector<path_t*> pointers;
  path_t** data() { return pointers.data(); }
  int count() const { return static_cast<int>(pointers.size()); }
};

void put_text_on_clipboard(HWND owner, const std::wstring& text) {
  if (!::OpenClipboard(owner)) return;
  ::EmptyClipboard();
  // The extra character, zeroed by GMEM_ZEROINIT, is the terminator that the copy below leaves
  // out.
  if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (text.size() + 1) * sizeof(wchar_t))) {
    if (void* p = ::GlobalLock(block)) {
      ::memcpy(p, text.c_str(), text.size() * sizeof(wchar_t));
      ::GlobalUnlock(block);
      // After a successful call the block belongs to the system, so it is freed here only on
      // failure.
      if (!::SetClipboardData(CF_UNICODETEXT, block)) ::GlobalFree(block);
    } else {
      ::GlobalFree(block);
    }
  }
  ::CloseClipboard();
}

// The multi-item properties sheet of the items' absolute lists.
void show_properties(const shell_menu_t& shell) {
  if (shell.absolute.empty()) return;
  std::vector<LPCITEMIDLIST> lists;
  // Only borrowed: the lists stay owned by `shell`, which must live until the call is over.
  for (const auto& list : shell.absolute) lists.push_back(list.get());
  com_ptr_t<IDataObject> data;
  // The lists are absolute, that is relative to the desktop, so the desktop folder can make one
  // data object for items from different folders.
  if (FAILED(filesys_t::tls_t::inst()->desktop->GetUIObjectOf(nullptr, static_cast<UINT>(lists.size()), lists.data(),
                                                              IID_IDataObject, nullptr, data.put_void())))
    return;
  ::SHMultiFileProperties(data.get(), 0);
}

// The real files of the items to the Recycle Bin. The list is gathered first (a playlist entry is read
// under the lock inside get_real_path), so no lock is held while the shell asks the user.
void recycle_real_files(filelist_view_t* view, path_t** paths, int count) {
  std::wstring list;
  filesys_t* fs = filesys_t::inst();
  for (int i = 0; i < count; ++i) {
    std::wstring real = fs->get_real_path(paths[i]);
    // One item without a real path abandons the whole request, before anything has been deleted.
    if (real.empty()) return;
    list += real;
    list += L'\0';
  }
  // The second terminator ends the list: two files give A, NUL, B, NUL, NUL. Without it the shell
  // would read on past the last name.
  list += L'\0';
  HWND owner = view->mw ? view->mw->get_handle() : view->hwnd();
  hooks_t& hooks = hooks_t::inst();
  // An installed hook gets the same owner and list and replaces the shell call entirely.
  if (hooks.recycle) {
    hooks.recycle(owner, list);
    return;
  }
  SHFILEOPSTRUCTW op = {};
  op.hwnd = owner;
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  // Makes the deletion go to the Recycle Bin where possible instead of erasing the files.
  op.fFlags = FOF_ALLOWUNDO;
  ::SHFileOperationW(&op);
}

// The playlist nodes of the paths, each with a reference taken under the lock; released on the way out.
struct held_nodes_t {
  // Paths that are not playlist nodes are skipped, so `nodes` can be shorter than `paths` and its
  // indices need not match. The lock covers only the taking of the references; afterwards these
  // keep the nodes alive while the caller works on them.
  held_nodes_t(path_t** paths, int count) {
    lock_t lock(filesys_t::inst()->cs);
    for (int i = 0; i < count; ++i)
      if (paths[i]->is_pl_item && paths[i]->pl_item) {
        paths[i]->pl_item->ref_count.fetch_add(1);
        nodes.push_back(paths[i]->pl_item);
      }
  }
  ~held_nodes_t() {
    lock_t lock(filesys_t::inst()->cs);
    for (pl_item_t* node : nodes) node->release();
  }
  held_nodes_t(const held_nodes_t&) = delete;
  held_nodes_t& operator=(const held_nodes_t&) = delete;
  std::vector<pl_item_t*> nodes;
};

// Indexed by the row of the sort submenu, so the order must equal that of the table in
// add_own_entries: id_sort_first + 3 gives mode 1.
constexpr uint32_t sort_modes[] = {0, 2, 3, 1, 4};

// A new virtual folder as the last child of the single node, then opened in this window's playlist.
void add_virtual_folder(pane_host_t* mw, filesys_t* fs, path_t* path) {
  pl_item_t* parent = path->is_pl_item ? path->pl_item : nullptr;
  if (!parent) return;
  pl_item_t* fresh = nullptr;
  {
    lock_t lock(fs->cs);
    // This reference is for the operation started below, which uses `parent` after this function
    // may have returned.
    parent->ref_count.fetch_add(1);
    fresh = new pl_item_t();
    fresh->name.assign(language_t::inst()->get_text(L"新しい仮想フォルダ"));
    fs->insert_pl_items(parent->children_back(), &fresh, 1);
  }
  a_sync(1, false) << [mw, fs, parent, fresh] {
    // Releases the nodes on every way out of the operation, an exception included, and under the
    // lock like the other releases here.
    struct release_t {
      filesys_t* fs;
      pl_item_t* node;
      ~release_t() {
        lock_t lock(fs->cs);
        node->release();
      }
    } hold_parent{fs, parent}, hold_fresh{fs, fresh};
    const int wid = window_index_of(mw);
    wid_scope_t scope(wid);
    playlist_links_t& links = playlist_links_t::inst();
    if (!parent->is_open[wid]) {
      // Read before opening, because follow_opened needs the slot the parent had until then to
      // scroll it back there.
      const int disp_row = parent->view[wid].disp_row;
      fs->open_pl_item_async(parent);
      if (links.follow_opened) links.follow_opened(mw, parent, disp_row);
    }
    // Comes after the opening, since the pane can select the new node's row only once it lists it.
    if (links.select_node) links.select_node(mw, fresh);
  };
}

// `which` is the distance from the first id of the group, so the enumerators must stay in the
// order open, filer, viewer, player: id_real_viewer gives 2. The path is resolved before
// start_in_window, so a failure doesn't leave a cloned window behind.
void open_real_location(pane_host_t* mw, bool new_window, UINT which, path_t* first) {
  std::wstring unique = filesys_t::inst()->get_unique_path(first);
  if (unique.empty()) return;
  // Shared with the action, which passes a reference or pointer to it on after this function has
  // returned.
  auto real = std::make_shared<path_t>();
  if (!filesys_t::inst()->make_path(*real, unique.c_str())) return;
  start_in_window(mw, new_window, [real, which](pane_host_t* target) {
    switch (which) {
      case 0: target->open_path_async(*real); break;
      case 1: target->open_filer_path_async(real.get()); break;
      case 2: target->open_viewer_path_async(real.get(), 0); break;
      default: target->open_player_path_async(real.get(), false); break;
    }
  });
}

}  // namespace

playlist_links_t& playlist_links_t::inst() {
  static playlist_links_t links;
  return links;
}

void start_in_window(pane_host_t* mw, bool new_window, std::function<void(pane_host_t* target)> action) {
  pane_host_t* target = new_window ? (mw ? mw->clone() : nullptr) : mw;
  a_sync(1, false) << [target, action] {
    // `target` is null when there is no main window or clone() returned none; this test stands
    // before every use of it.
    if (!target) failed_a_sync();
    wid_scope_t scope(window_index_of(target));
    action(target);
  };
  if (new_window && target) target->show_window();
}

void run(filelist_view_t* view, UINT id, shell_menu_t& shell, const props_t& props, path_t** paths, int count) {
  // Zero is what a pop-up menu reports when it was closed without a choice.
  if (!id) return;
  const bool taken_over = shell.route == route_t::results || shell.route == route_t::playlist;
  // This test and the one for Delete must stay ahead of the shell range below. Their ids, 20 among
  // them, lie within 1 to 0x7FFF and would otherwise be handed to the shell's menu.
  if ((taken_over && shell.properties_id && id == shell.properties_id) ||
      (shell.route == route_t::playlist && id == own_properties)) {
    show_properties(shell);
    return;
  }
  // Only for search results; a Delete id on another route goes on to the shell range.
  if (shell.route == route_t::results && shell.delete_id && id == shell.delete_id) {
    recycle_real_files(view, paths, count);
    return;
  }
  if (id >= shell_first && id <= shell_last) {
    if (!shell.menu) return;
    CMINVOKECOMMANDINFO info = {sizeof info};
    info.hwnd = view->hwnd();
    // The shell expects the offset from the first id it was given, so id 1 invokes its command 0.
    info.lpVerb = MAKEINTRESOURCEA(id - shell_first);
    info.nShow = SW_SHOWNORMAL;
    shell.menu->InvokeCommand(&info);
    return;
  }
  filesys_t* fs = filesys_t::inst();
  pane_host_t* mw = view->mw;
  if (id >= id_ex_first && id < id_ex_end) {
    ex_command_t::execute(static_cast<int>(id - id_ex_first), paths, count);
    return;
  }
  if (id >= id_sort_first && id <= id_sort_last) {
    const uint32_t mode = sort_modes[id - id_sort_first];
    // Nothing to do when all nodes already have the mode. For mixed modes the common value is -1,
    // which equals no mode, so the change is carried out.
    if (props.common_sort_mode == static_cast<int>(mode)) return;
    held_nodes_t held(paths, count);
    fs->set_sort_mode_pl_items(held.nodes.data(), static_cast<int>(held.nodes.size()), mode);
    return;
  }
  // The actions below may run after the caller's paths are gone. They capture this pointer by
  // value, so the copies live as long as the last action that uses them.
  auto copies = std::make_shared<path_copies_t>(paths, count);
  switch (id) {
    case id_open:
    case id_new_open:
      // Both ids share one action, and the comparison alone decides whether a clone of the window
      // gets it. Only the first path is opened, as the entry is offered for single items.
      start_in_window(mw, id == id_new_open, [copies](pane_host_t* t) { t->open_path_async(copies->paths[0]); });
      return;
    case id_open_filer:
    case id_new_filer:
      start_in_window(mw, id == id_new_filer, [copies](pane_host_t* t) { t->open_filer_path_async(copies->data()[0]); });
      return;
    case id_open_viewer:
    case id_new_viewer:
      start_in_window(mw, id == id_new_viewer,
                      [copies](pane_host_t* t) { t->open_viewer_paths_async(copies->data(), copies->count()); });
      return;
    case id_open_player:
    case id_new_player:
      start_in_window(mw, id == id_new_player,
                      [copies](pane_host_t* t) { t->open_player_paths_async(copies->data(), copies->count(), false); });
      return;
    case id_open_associated: {
      std::wstring unique = fs->get_unique_path(paths[0]);
      if (!unique.empty()) ::ShellExecuteW(nullptr, L"open", unique.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
      return;
    }
    // Subtracting the group's first id leaves 0 to 3 here and in the new-window group alike, so
    // both groups need the same order.
    case id_real_open: case id_real_filer: case id_real_viewer: case id_real_player:
      open_real_location(mw, false, id - id_real_open, paths[0]);
      return;
    case id_new_real_open: case id_new_real_filer: case id_new_real_viewer: case id_new_real_player:
      open_real_location(mw, true, id - id_new_real_open, paths[0]);
      return;
    case id_copy_path:
      put_text_on_clipboard(view->hwnd(), paths[0]->path.c_str());
      return;
    case id_copy_real_path: {
      std::wstring unique = fs->get_unique_path(paths[0]);
      if (!unique.empty()) put_text_on_clipboard(view->hwnd(), unique);
      return;
    }
    case id_remove_searches:
      fs->remove_ev_items(paths, count);
      return;
    case id_search_shortcut:
      view->create_ev_item_shortcut(paths, count);
      return;
    case id_new_virtual_folder:
      if (props.single) add_virtual_folder(mw, fs, paths[0]);
      return;
    case id_search_in_playlist: {
      // The reference keeps the node alive during the search call; the list is empty when the path
      // is not a playlist node.
      held_nodes_t held(paths, 1);
      if (!held.nodes.empty() && playlist_links_t::inst().search_item)
        playlist_links_t::inst().search_item(mw, held.nodes[0]);
      return;
    }
    case id_remove_from_playlist: {
      // The references outlast the deletion, so the node pointers stay valid until `held` goes out
      // of scope.
      held_nodes_t held(paths, count);
      fs->delete_pl_items(held.nodes.data(), static_cast<int>(held.nodes.size()));
      return;
    }
    case id_copy:
      view->copy_to_clipboard(paths, count, false);
      return;
    case id_undo:
      view->undo();
      return;
    case id_redo:
      view->redo();
      return;
    case id_refresh:
      a_sync(1, false) << [view] {
        // A copy, so that the argument is not the view's own member while the view is being given
        // its path anew.
        path_t shown = view->path;
        view->set_path_async(shown, false);
      };
      return;
    default:
      return;
  }
}

}  // namespace g_t::context_menu
