// The pieces of the items' context menu (filelist_context_menu.cpp puts them together): the menu
// identifiers, what the item set allows, the program's own entries, the shell's menu joined to them and
// the carrying out of a chosen entry. UI thread.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/idlist.h"
#include "filesys/paths/path_t.h"

namespace g_t {

class filelist_view_t;
class pane_host_t;
struct pl_item_t;

namespace context_menu {

// The shell's entries take 1 to 0x7FFF; 20 is also the program's own Properties entry of a playlist
// menu, which has no shell entries.
constexpr UINT shell_first = 1, shell_last = 0x7FFF;
constexpr UINT own_properties = 20;

enum own_id_t : UINT {
  id_open = 0x20000, id_open_filer, id_open_viewer, id_open_player, id_open_associated,
  id_new_open, id_new_filer, id_new_viewer, id_new_player,
  id_real_open, id_real_filer, id_real_viewer, id_real_player,
  id_new_real_open, id_new_real_filer, id_new_real_viewer, id_new_real_player,
  id_copy_path, id_copy_real_path, id_remove_searches, id_search_shortcut,
  id_new_virtual_folder, id_remove_from_playlist, id_undo, id_redo, id_refresh, id_copy,
  id_search_in_playlist, id_sort_first, id_sort_last = id_sort_first + 4,
  id_ex_first, id_ex_end = id_ex_first + 16,
};

// Whose command ids the shortcut texts show.
enum class shortcut_source_t { none, file_list, tree, playlist };

// What the item set allows, worked out before the menu is built.
struct props_t {
  bool single = false;
  bool some_pl = false;           // a playlist node among the paths
  bool virtual_folder = false;    // one playlist node without a target
  bool removable = false;         // every path a node the playlist may lose
  bool sortable = false;          // every path a node listing a folder or nothing
  bool some_member = false;       // an archive member among the paths (or the nodes' targets)
  bool all_saved_searches = false;
  bool deep_results = false;      // every path lies below a search hit
  bool in_own_branch = false;     // the first path lies in the window's temporary branch
  bool same_parent = false;
  bool real_location = false;     // one path that stands for another place (result, target, link)
  int common_sort_mode = -1;      // -1: the nodes' modes differ (or there is no node)
};

// Reads the item set; playlist nodes under the file system's lock. `wid`: the calling window's index.
props_t compute_props(path_t** paths, int count, int wid);

// Which command id's key binding a shortcut text shows for `id` of the file list.
int shortcut_command(int id, shortcut_source_t source);
// A tab and the text of the first binding of `command` (in "keys.ini" order); empty without one.
std::wstring shortcut_text(int command);

// The pop-up menu and its submenus; submenus never attached are destroyed with the set.
struct menus_t {
  menus_t();
  ~menus_t();
  menus_t(const menus_t&) = delete;
  menus_t& operator=(const menus_t&) = delete;

  HMENU main = nullptr, new_window = nullptr, ex_commands = nullptr, sort = nullptr;
  bool new_window_attached = false, ex_commands_attached = false, sort_attached = false;
};

// Fills the external-command submenu (identifiers id_ex_first + slot).
void add_ex_commands(menus_t& menus, shortcut_source_t source);
// Inserts the own entries at the top of the main menu; returns how many positions they take.
UINT add_own_entries(menus_t& menus, const props_t& props, shortcut_source_t source);

// The shell's menu of the items, merged into the main menu. `route` tells how it was made.
enum class route_t { none, shell_folder, results, playlist, member };
struct shell_menu_t {
  route_t route = route_t::none;
  com_ptr_t<IContextMenu> menu;
  com_ptr_t<IContextMenu2> menu2;
  std::vector<idlist_ptr_t> absolute;  // the items' absolute lists (results and playlist targets)
  UINT delete_id = 0, properties_id = 0;  // the shell's Delete and Properties, 0 when absent
  UINT first_shell = 0;  // position of the shell's first entry in the main menu (0: no shell entries)
};

// Stand-ins for tests: an IContextMenu in place of the shell's (null: the shell's), and the call that
// sends files to the Recycle Bin.
struct hooks_t {
  std::function<IContextMenu*(path_t** paths, int count)> stand_in_menu;
  std::function<void(HWND owner, const std::wstring& double_nul_list)> recycle;
  static hooks_t& inst();
};

// What the menu asks of the playlist pane of main window `mw`; the main window installs the answers.
struct playlist_links_t {
  // Makes `node` the pane's search hit and selects its row.
  std::function<void(pane_host_t* mw, pl_item_t* node)> search_item;
  // After `parent` was opened: the rows are built again and scrolled so that `parent` keeps display
  // slot `disp_row`.
  std::function<void(pane_host_t* mw, pl_item_t* parent, int disp_row)> follow_opened;
  // Selects `node`'s row when the pane lists it.
  std::function<void(pane_host_t* mw, pl_item_t* node)> select_node;
  static playlist_links_t& inst();
};

// Fills `menus.main` with the shell's entries and then the own entries (the routes the kind of the
// first path decides); false when no menu may be shown.
bool build(menus_t& menus, shell_menu_t& shell, const props_t& props, shortcut_source_t source, path_t** paths,
           int count, bool background, HWND owner);
// Gives the shell's entries the program takes over their identifiers, remembers its Delete and
// Properties by their verbs and removes the submenus and the trailing separator the program does not
// offer. Only positions from `first_shell` on are the shell's.
void examine(HMENU menu, shell_menu_t& shell, UINT first_shell, bool deep_results);

// Carries out the chosen identifier.
void run(filelist_view_t* view, UINT id, shell_menu_t& shell, const props_t& props, path_t** paths, int count);

// Starts `action` as an async operation in the view's main window, or with `new_window` in a clone of
// it that is shown once the action was started.
void start_in_window(pane_host_t* mw, bool new_window, std::function<void(pane_host_t* target)> action);

}  // namespace context_menu
}  // namespace g_t
