// The shell's context menu of the items, joined after the program's own entries: for items of one
// shell folder that folder's menu, for search results the desktop's menu of their absolute lists, for
// playlist nodes and archive members only the own entries. UI thread.
#include <shlwapi.h>

#include <iterator>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/pane/context_menu.h"
#include "ui/device/language.h"

namespace g_t::context_menu {

namespace {

// The path that stands for `path` in the shell: a node's target (a copy, taken under the lock), else
// the path itself.
path_t shell_copy(path_t* path) {
  // A node without an assigned path falls through to the caller's own path at the return below.
  if (!path->is_pl_item || !path->pl_item) return *path;
  // The lock covers the read of the node's fields and the copy into the return value, which is
  // complete before the lock is released.
  lock_t lock(filesys_t::inst()->cs);
  return path->pl_item->is_path_assign ? path->pl_item->path : *path;
}

// Works in place, so the callers below hand it a copy of their own and the items of the list keep
// their unresolved state.
void resolve(path_t& path) {
  if (path.kind >= 3) path.everything_parse();
  if (path.attributes & ATTR_LINK_PENDING) path.resolve_link();
}

// The folder's background menu (its view object made with `owner`).
com_ptr_t<IContextMenu> background_menu(path_t& folder, HWND owner) {
  // Each failing step returns an empty pointer, which fill() later turns into a false result.
  com_ptr_t<IShellFolder> sf = filesys_t::inst()->bind_sf_real(&folder);
  if (!sf) return {};
  com_ptr_t<IShellView> view;
  if (FAILED(sf->CreateViewObject(owner, IID_IShellView, reinterpret_cast<void**>(view.put())))) return {};
  com_ptr_t<IContextMenu> menu;
  if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IContextMenu, reinterpret_cast<void**>(menu.put())))) return {};
  return menu;
}

// Puts the shell's entries at the top of the menu with IDs from shell_first to shell_last. The
// routes ignore the result of GetUIObjectOf, so the null test here is where a failure to get the
// menu shows up.
bool fill(shell_menu_t& shell, HMENU main, UINT flags) {
  if (!shell.menu) return false;
  shell.menu.query(shell.menu2);
  return SUCCEEDED(shell.menu->QueryContextMenu(main, 0, shell_first, shell_last, flags));
}

// The own entries go first, a separator after them.
void put_own_first(menus_t& menus, shell_menu_t& shell, const props_t& props, shortcut_source_t source) {
  UINT n = add_own_entries(menus, props, source);
  // With n own entries at positions 0 to n - 1 and the separator at n, the shell's entries begin
  // at n + 1: four own entries give a separator at 4 and a first shell entry at 5.
  shell.first_shell = n + 1;
  MENUITEMINFOW info = {sizeof info};
  info.fMask = MIIM_FTYPE;
  info.fType = MFT_SEPARATOR;
  ::InsertMenuItemW(menus.main, n, TRUE, &info);
}

// False has two meanings, told apart by shell.route: while the parent cannot be bound the route is
// untouched and build() tries the other routes; once it is shell_folder, build() gives up.
bool shell_folder_route(menus_t& menus, shell_menu_t& shell, const props_t& props, shortcut_source_t source,
                        path_t** paths, int count, bool background, HWND owner) {
  filesys_t* fs = filesys_t::inst();
  // The vector is filled completely before any ID list is taken from it, and it has to outlive
  // GetUIObjectOf, because children only holds pointers into the lists of these copies.
  std::vector<path_t> copies;
  for (int i = 0; i < count; ++i) {
    copies.push_back(shell_copy(paths[i]));
    resolve(copies.back());
  }
  const ITEMIDLIST* first_child = nullptr;
  com_ptr_t<IShellFolder> parent = fs->bind_parent_sf_real(&copies[0], &first_child);
  if (!parent) return false;
  // Set before the menu is asked for, so that a failure from here on counts as final in build().
  shell.route = route_t::shell_folder;
  if (hooks_t::inst().stand_in_menu) {
    shell.menu.attach(hooks_t::inst().stand_in_menu(paths, count));
  } else if (background && count == 1) {
    shell.menu = background_menu(copies[0], owner);
  } else {
    std::vector<LPCITEMIDLIST> children;
    for (path_t& copy : copies)
      if (const ITEMIDLIST* idl = copy.get_idl()) children.push_back(::ILFindLastID(idl));
    // All or nothing: if one item has no ID list the menu is not requested, so a command can't run
    // on just a part of the selection.
    if (children.size() == copies.size())
      parent->GetUIObjectOf(owner, static_cast<UINT>(children.size()), children.data(), IID_IContextMenu, nullptr,
                            reinterpret_cast<void**>(shell.menu.put()));
  }
  if (!fill(shell, menus.main, CMF_NORMAL)) return false;
  put_own_first(menus, shell, props, source);
  return true;
}

// Takes items of different folders. The absolute ID lists are stored in shell, where they remain
// after the route has returned, and are also what the desktop folder gets below.
bool results_route(menus_t& menus, shell_menu_t& shell, const props_t& props, shortcut_source_t source,
                   path_t** paths, int count, bool background, HWND owner) {
  shell.route = route_t::results;
  for (int i = 0; i < count; ++i) {
    path_t copy = *paths[i];
    resolve(copy);
    // Cloned because the copy, and whatever list it holds, ends with this pass of the loop.
    if (const ITEMIDLIST* idl = copy.get_idl()) shell.absolute.emplace_back(clone_idlist(idl));
  }
  // Here the menu has only the own entries, yet the route counts as a success; the lists gathered
  // above stay in shell.
  if (paths[0]->kind < 3 || props.some_member) {
    add_own_entries(menus, props, source);
    return true;
  }
  if (hooks_t::inst().stand_in_menu) {
    shell.menu.attach(hooks_t::inst().stand_in_menu(paths, count));
  } else if (background && count == 1) {
    path_t folder = *paths[0];
    resolve(folder);
    shell.menu = background_menu(folder, owner);
  } else if (static_cast<int>(shell.absolute.size()) == count) {
    std::vector<LPCITEMIDLIST> lists;
    for (auto& list : shell.absolute) lists.push_back(list.get());
    // Absolute lists start at the desktop, so items from different folders can go to the desktop
    // folder in one call.
    filesys_t::tls_t::inst()->desktop->GetUIObjectOf(nullptr, static_cast<UINT>(lists.size()), lists.data(),
                                                     IID_IContextMenu, nullptr,
                                                     reinterpret_cast<void**>(shell.menu.put()));
  }
  if (!fill(shell, menus.main, CMF_EXPLORE)) return false;
  put_own_first(menus, shell, props, source);
  return true;
}

// Never queries a shell menu: it adds the own entries, then a Properties entry with the program's
// own ID, and stores the targets' lists in shell.absolute.
void playlist_route(menus_t& menus, shell_menu_t& shell, const props_t& props, shortcut_source_t source,
                    path_t** paths, int count) {
  shell.route = route_t::playlist;
  UINT n = add_own_entries(menus, props, source);
  std::vector<path_t> targets;
  {
    // The targets are only copied under the lock; resolving links and getting ID lists comes after
    // its release, so other threads don't wait for that work.
    lock_t lock(filesys_t::inst()->cs);
    for (int i = 0; i < count; ++i) {
      pl_item_t* node = paths[i]->is_pl_item ? paths[i]->pl_item : nullptr;
      // One node without a target, or with an archive member as its target, ends the route for the
      // whole selection. The own entries are already in the menu, and shell.absolute has received
      // nothing from here.
      if (!node || !node->is_path_assign || node->path.is_archive_member()) return;
      targets.push_back(node->path);
    }
  }
  for (path_t& target : targets) {
    resolve(target);
    if (const ITEMIDLIST* idl = target.get_idl()) shell.absolute.emplace_back(clone_idlist(idl));
  }
  // No separator when nothing precedes it. Otherwise n++ moves Properties behind it: with n = 3
  // the separator lands at 3 and Properties at 4.
  if (n) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_FTYPE;
    info.fType = MFT_SEPARATOR;
    ::InsertMenuItemW(menus.main, n++, TRUE, &info);
  }
  std::wstring text = language_t::inst()->get_text(L"プロパティ");
  ::InsertMenuW(menus.main, n, MF_BYPOSITION | MF_STRING, own_properties, text.c_str());
}

// Ignores case, so a search for "&E" also finds "&e", anywhere in the text.
bool contains(const wchar_t* text, const wchar_t* part) { return ::StrStrIW(text, part) != nullptr; }

// GetCommandString wants the offset from the first ID given to QueryContextMenu, hence the
// subtraction: ID shell_first + 18 asks for offset 18. A failure gives an empty string, which
// equals no verb.
std::wstring verb_of(IContextMenu* menu, UINT id) {
  wchar_t verb[256] = {};
  if (FAILED(menu->GetCommandString(id - shell_first, GCS_VERBW, nullptr, reinterpret_cast<char*>(verb),
                                    static_cast<UINT>(std::size(verb)))))
    return std::wstring();
  // Ends the text even if a shell extension filled the buffer to its last character.
  verb[std::size(verb) - 1] = 0;
  return verb;
}

}  // namespace

hooks_t& hooks_t::inst() {
  static hooks_t hooks;
  return hooks;
}

// Tries the routes in order: common parent, search results, playlist, archive member. Past the
// first, paths[0] alone picks the route for the whole selection, so count must be at least 1.
bool build(menus_t& menus, shell_menu_t& shell, const props_t& props, shortcut_source_t source, path_t** paths,
           int count, bool background, HWND owner) {
  add_ex_commands(menus, source);
  if (props.same_parent &&
      shell_folder_route(menus, shell, props, source, paths, count, background, owner))
    return true;
  if (shell.route == route_t::shell_folder) return false;  // the folder's menu could not be made
  if (paths[0]->kind != 0) return results_route(menus, shell, props, source, paths, count, background, owner);
  if (paths[0]->is_pl_item) {
    playlist_route(menus, shell, props, source, paths, count);
    return true;
  }
  if (paths[0]->is_archive_member()) {
    shell.route = route_t::member;
    add_own_entries(menus, props, source);
    return true;
  }
  return false;
}

// Goes over the top level of the menu from first_shell on, notes the IDs of delete and properties,
// gives some entries the program's IDs and removes others. After a deletion pos stays and n drops,
// since the next entry has moved into the freed position.
void examine(HMENU menu, shell_menu_t& shell, UINT first_shell, bool deep_results) {
  int n = ::GetMenuItemCount(menu);
  for (int pos = static_cast<int>(first_shell); pos < n;) {
    wchar_t text[513] = {};
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    // One less than the buffer, whose last element stays zero.
    info.cch = 512;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(pos), TRUE, &info)) {
      ++pos;
      continue;
    }
    if (info.fType & MFT_SEPARATOR) {
      if (pos == n - 1) {
        ::DeleteMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
        --n;
        continue;
      }
      ++pos;
      continue;
    }
    // The verb is asked only for plain entries in the shell's ID range; a submenu has no command
    // of its own, and an ID outside the range would give a wrong offset.
    if (shell.menu && !info.hSubMenu && info.wID >= shell_first && info.wID <= shell_last) {
      // The verbs are the same in every language; the texts are not.
      std::wstring verb = verb_of(shell.menu.get(), info.wID);
      if (::lstrcmpiW(verb.c_str(), L"delete") == 0) shell.delete_id = info.wID;
      if (::lstrcmpiW(verb.c_str(), L"properties") == 0) shell.properties_id = info.wID;
    }
    UINT taken = 0;
    if (contains(text, L"Ctrl+Z"))
      taken = id_undo;
    else if (contains(text, L"Ctrl+Y"))
      taken = id_redo;
    else if (contains(text, L"&E"))
      taken = id_refresh;
    // With its ID replaced the entry reports the program's command instead of a shell offset. It
    // skips the removal tests below, so an entry matched here stays in the menu.
    if (taken) {
      MENUITEMINFOW id_info = {sizeof id_info};
      id_info.fMask = MIIM_ID;
      id_info.wID = taken;
      ::SetMenuItemInfoW(menu, static_cast<UINT>(pos), TRUE, &id_info);
      ++pos;
      continue;
    }
    const bool unwanted_submenu =
        info.hSubMenu && (contains(text, L"&V") || contains(text, L"&O") || contains(text, L"&P"));
    // The first three mnemonics remove submenus only, while "&S" removes a plain entry too, unless
    // deep_results is set.
    if (unwanted_submenu || (!deep_results && contains(text, L"&S"))) {
      ::DeleteMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
      --n;
      continue;
    }
    ++pos;
  }
}

}  // namespace g_t::context_menu
