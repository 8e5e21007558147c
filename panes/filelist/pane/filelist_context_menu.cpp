// The items' context menu: the program's own entries joined to the shell's, shown at the cursor and the
// chosen entry carried out. UI thread.
#include "core/base/trace.h"
#include "panes/filelist/pane/context_menu.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

void filelist_view_t::show_context_menu(path_t** paths, int count, bool background, bool from_file_list,
                                        bool from_tree, bool from_playlist) {
  using namespace context_menu;
  if (count <= 0 || !paths) return;
  POINT at = {};
  ::GetCursorPos(&at);
  const props_t props = compute_props(paths, count, window_index_of(mw));
  shortcut_source_t source = shortcut_source_t::none;
  if (from_file_list || props.some_pl) {
    source = from_tree ? shortcut_source_t::tree
             : from_playlist ? shortcut_source_t::playlist
                             : shortcut_source_t::file_list;
  }
  menus_t menus;
  shell_menu_t shell;
  if (!build(menus, shell, props, source, paths, count, background, hwnd())) return;
  if (shell.first_shell) examine(menus.main, shell, shell.first_shell, props.deep_results);
  context_menu = shell.menu2.get();
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menus.main, TPM_RETURNCMD, at.x, at.y, 0, hwnd(), nullptr));
  context_menu = nullptr;
  run(this, chosen, shell, props, paths, count);
}

}  // namespace g_t
