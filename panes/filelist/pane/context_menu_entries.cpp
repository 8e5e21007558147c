// The program's own entries of the context menu: which of them an item set gets, their texts with the
// shortcut of the calling pane's command, and the submenus for new windows, external commands and
// playlist sorting. UI thread.
#include <string>

#include "core/settings/config_params.h"
#include "filesys/shell/ex_command.h"
#include "panes/filelist/pane/context_menu.h"
#include "ui/device/language.h"

namespace g_t::context_menu {

namespace {

// The file list's open commands and the folder tree's and the playlist pane's commands that stand for
// them.
struct command_twin_t {
  int file_list, tree, playlist;
};
// Found by the first column. The other two can't be computed from it with a fixed offset, because
// both skip numbers: 1059 pairs with 4009 and 5009, but 1063 with 4011 and 5016. A new open
// command needs its own row here, or the tree and the playlist look up the file list's id.
constexpr command_twin_t command_twins[] = {
    {1051, 4001, 5001}, {1052, 4002, 5002}, {1053, 4003, 5003}, {1054, 4004, 5004}, {1055, 4005, 5005},
    {1056, 4006, 5006}, {1057, 4007, 5007}, {1058, 4008, 5008}, {1059, 4009, 5009}, {1063, 4011, 5016},
    {1064, 4012, 5017}, {1065, 4013, 5018}, {1066, 4014, 5019}, {1067, 4015, 5020}, {1068, 4016, 5021},
    {1069, 4017, 5022}, {1070, 4018, 5023},
};

// The first external command's id among the main window's commands.
constexpr int ex_command_first_id = 17;

const wchar_t* text_of(const wchar_t* key) { return language_t::inst()->get_text(key); }

// `command` is the file list's id of the entry, whichever pane asks; 0 marks an entry without a
// shortcut. The tab before the shortcut comes from shortcut_text, so an unbound command leaves the
// bare label.
std::wstring entry_text(const wchar_t* key, int command, shortcut_source_t source) {
  std::wstring text = text_of(key);
  if (command && source != shortcut_source_t::none) text += shortcut_text(shortcut_command(command, source));
  return text;
}

// Appends to or inserts into one menu, counting the positions it took.
struct filler_t {
  HMENU menu;
  // The next insertion position. A filler started at 0 on an empty menu also tells by it whether
  // anything was added.
  UINT pos;

  void entry(UINT id, const std::wstring& text, UINT state = 0) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
    info.fType = MFT_STRING;
    info.fState = state;
    info.wID = id;
    // The structure's text member is not const, but inserting an item only reads the text.
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    ::InsertMenuItemW(menu, pos++, TRUE, &info);
  }
  void separator() {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_FTYPE;
    info.fType = MFT_SEPARATOR;
    ::InsertMenuItemW(menu, pos++, TRUE, &info);
  }
  // Once inserted, `sub` is destroyed together with `menu`. The caller therefore has to set the
  // matching attached flag in menus_t.
  void submenu(HMENU sub, const wchar_t* key) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE;
    info.fType = MFT_STRING;
    info.hSubMenu = sub;
    std::wstring text = text_of(key);
    info.dwTypeData = text.data();
    ::InsertMenuItemW(menu, pos++, TRUE, &info);
  }
};

// Starts behind the items already there, so on a fresh pop-up the first entry goes to position 0.
filler_t append_to(HMENU menu) { return {menu, static_cast<UINT>(::GetMenuItemCount(menu))}; }

}  // namespace

// The sources `none` and `file_list` get `id` back, and so does an id without a row in the table.
// For the playlist 1067 becomes 5020, for the tree 4015.
int shortcut_command(int id, shortcut_source_t source) {
  if (source != shortcut_source_t::tree && source != shortcut_source_t::playlist) return id;
  for (const command_twin_t& twin : command_twins)
    if (twin.file_list == id) return source == shortcut_source_t::tree ? twin.tree : twin.playlist;
  return id;
}

std::wstring shortcut_text(int command) {
  const config_params_t& c = *config_params_t::inst();
  // Bounded by the array's capacity as well as by the stored count, so a count that is too large
  // can't lead past the array.
  for (int i = 0; i < c.keys_size && i < keys_capacity; ++i) {
    if (c.keys[i].command != command) continue;
    wchar_t text[key_text_capacity] = {};
    c.keys[i].to_str(text);
    // In a menu text the part behind the tab is shown in the shortcut column.
    return std::wstring(L"\t") + text;
  }
  return std::wstring();
}

menus_t::menus_t()
    : main(::CreatePopupMenu()),
      new_window(::CreatePopupMenu()),
      ex_commands(::CreatePopupMenu()),
      sort(::CreatePopupMenu()) {}

menus_t::~menus_t() {
  // DestroyMenu also destroys attached submenus, so one that hangs in `main` must not be destroyed
  // here a second time.
  if (!new_window_attached) ::DestroyMenu(new_window);
  if (!ex_commands_attached) ::DestroyMenu(ex_commands);
  if (!sort_attached) ::DestroyMenu(sort);
  ::DestroyMenu(main);  // with the submenus attached to it
}

// Has to run before add_own_entries, which attaches this submenu only when it already holds items.
void add_ex_commands(menus_t& menus, shortcut_source_t source) {
  const config_params_t& c = *config_params_t::inst();
  filler_t sub = append_to(menus.ex_commands);
  for (int slot : ex_command_t::offered_slots()) {
    std::wstring text = c.commands[slot][0];
    if (source != shortcut_source_t::none) text += shortcut_text(ex_command_first_id + slot);
    // The identifier carries the slot, not the position, so gaps between the offered slots do no
    // harm: slot 3 is id_ex_first + 3 even as the first row, and run() subtracts id_ex_first
    // again. Its shortcut is looked up as command 17 + 3 = 20.
    sub.entry(id_ex_first + static_cast<UINT>(slot), text);
  }
}

UINT add_own_entries(menus_t& menus, const props_t& p, shortcut_source_t source) {
  // Inserting from position 0 pushes whatever `main` already holds downwards, while the own
  // entries keep the order in which they are added here.
  filler_t top{menus.main, 0};
  filler_t fresh = append_to(menus.new_window);
  auto entry = [&](filler_t& f, UINT id, const wchar_t* key, int command) {
    f.entry(id, entry_text(key, command, source));
  };
  // For an item of the window's own temporary branch the ordinary new-window entries are left out.
  // The real-path entries further down are added to `fresh` regardless of this flag.
  const bool new_windows = !p.in_own_branch;
  if (p.single) {
    entry(top, id_open, L"開く", 1051);
    top.separator();
    entry(top, id_open_filer, L"ファイラで開く", 1053);
    if (new_windows) {
      entry(fresh, id_new_open, L"開く", 1052);
      fresh.separator();
      entry(fresh, id_new_filer, L"ファイラで開く", 1054);
    }
  }
  if (p.sortable) {
    static const wchar_t* const sort_keys[] = {L"なし", L"名前", L"フォルダ", L"カスタム", L"親フォルダと同じ"};
    // Runs parallel to sort_keys, and the sort_modes table in context_menu_run.cpp must have the
    // same order, since only the row number travels in the identifier. The second row,
    // id_sort_first + 1, stands for mode 2. With a common mode of -1 no row gets a check mark.
    static const int sort_modes[] = {0, 2, 3, 1, 4};
    filler_t sort = append_to(menus.sort);
    for (int i = 0; i < 5; ++i)
      sort.entry(id_sort_first + static_cast<UINT>(i), text_of(sort_keys[i]),
                 p.common_sort_mode == sort_modes[i] ? MFS_CHECKED : 0);
  }
  entry(top, id_open_viewer, L"ビューアで開く", 1055);
  if (new_windows) entry(fresh, id_new_viewer, L"ビューアで開く", 1056);
  // The player entry is missing only for several items with a playlist node among them. A single
  // node gets it, and so does any set without nodes.
  if (!(p.some_pl && !p.single)) {
    entry(top, id_open_player, L"プレイヤーで開く", 1057);
    if (new_windows) entry(fresh, id_new_player, L"プレイヤーで開く", 1058);
  }
  if (p.real_location) {
    top.separator();
    entry(top, id_real_open, L"実在のパスに移動して開く", 1063);
    top.separator();
    entry(top, id_real_filer, L"実在のパスに移動してファイラで開く", 1065);
    entry(top, id_real_viewer, L"実在のパスに移動してビューアで開く", 1067);
    entry(top, id_real_player, L"実在のパスに移動してプレイヤーで開く", 1069);
    // `fresh` is still empty here when the item lies in the window's own branch; the test avoids a
    // separator as the submenu's first row.
    if (fresh.pos) fresh.separator();
    entry(fresh, id_new_real_open, L"実在のパスに移動して開く", 1064);
    fresh.separator();
    entry(fresh, id_new_real_filer, L"実在のパスに移動してファイラで開く", 1066);
    entry(fresh, id_new_real_viewer, L"実在のパスに移動してビューアで開く", 1068);
    entry(fresh, id_new_real_player, L"実在のパスに移動してプレイヤーで開く", 1070);
  }
  // Nothing was added when the item is in the own branch and has no real location. The submenu
  // then stays unattached and is destroyed by ~menus_t.
  if (fresh.pos) {
    top.separator();
    top.submenu(menus.new_window, L"新しいウィンドウ");
    menus.new_window_attached = true;
  }
  if (p.single) {
    top.separator();
    entry(top, id_open_associated, L"関連付けで開く", 1059);
  }
  if (::GetMenuItemCount(menus.ex_commands) > 0) {
    top.submenu(menus.ex_commands, L"外部コマンド");
    menus.ex_commands_attached = true;
  }
  if (p.sortable) {
    top.separator();
    top.submenu(menus.sort, L"ソート");
    menus.sort_attached = true;
  }
  // The condition repeats those of the three entries below, so that no separator appears without
  // one of them. An entry added to this group needs its condition here too.
  if (p.some_pl && (p.single || p.removable || p.virtual_folder)) top.separator();
  if (p.some_pl && p.virtual_folder) entry(top, id_new_virtual_folder, L"新しい仮想フォルダ", 0);
  if (p.some_pl && p.removable) entry(top, id_remove_from_playlist, L"プレイリストから削除", 0);
  if (p.some_pl && p.single) entry(top, id_search_in_playlist, L"プレイリストで検索", 0);
  if (p.single) {
    top.separator();
    entry(top, id_copy_path, L"パス文字列のコピー", 0);
  }
  if (p.single && !p.some_pl) entry(top, id_copy_real_path, L"実在のパスに変換してコピー", 0);
  if (p.some_member) {
    top.separator();
    entry(top, id_copy, L"コピー", 0);
  }
  if (p.all_saved_searches) {
    top.separator();
    entry(top, id_remove_searches, L"削除", 0);
    entry(top, id_search_shortcut, L"デスクトップにショートカットを作成", 0);
  }
  // `top` began at 0 and moved on by one per entry, separator and submenu, so its position is the
  // number of rows in front of the older ones.
  return top.pos;
}

}  // namespace g_t::context_menu
