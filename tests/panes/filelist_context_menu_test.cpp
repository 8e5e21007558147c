// The items' context menu read while it is open (a thread timer runs inside the menu's own loop, reads
// the menu through its window and closes it or picks an entry with keys): the own entries of each kind
// of item set, where shortcut texts appear, an external command run from the menu, and the shell's
// entries that the program takes over, known by their verbs through a stand-in shell menu.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/pane/context_menu.h"
#include "tests/filesys/archive_support.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/ui_thread.h"

namespace g_t::test {
namespace {

using rows_t = std::vector<std::wstring>;

void make_link(const std::wstring& link, const std::wstring& target) {
  com_ptr_t<IShellLinkW> writer;
  ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           writer.put_void())));
  writer->SetPath(target.c_str());
  com_ptr_t<IPersistFile> file;
  ASSERT_TRUE(SUCCEEDED(writer.query(file)));
  ASSERT_TRUE(SUCCEEDED(file->Save(link.c_str(), TRUE)));
}

// The open menu as rows: "-" for a separator, a submenu's rows indented below its own, "[x]" before a
// checked entry.
void read_menu(HMENU menu, const std::wstring& indent, rows_t& rows) {
  const int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    wchar_t text[600] = {};
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING | MIIM_STATE;
    info.dwTypeData = text;
    info.cch = 599;
    ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    if (info.fType & MFT_SEPARATOR) {
      rows.push_back(indent + L"-");
      continue;
    }
    rows.push_back(indent + ((info.fState & MFS_CHECKED) ? L"[x]" : L"") + text);
    if (info.hSubMenu) read_menu(info.hSubMenu, indent + L"  ", rows);
  }
}

// What the timer does once the menu is open: read it, then close it or pick an entry by keys.
struct menu_reader_t {
  rows_t rows;
  // The keys that pick an entry, worked out from the rows; none: the menu is closed.
  std::function<std::vector<WPARAM>(const rows_t&)> pick;
  bool seen = false;

  static menu_reader_t*& current() {
    static menu_reader_t* reader = nullptr;
    return reader;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
    menu_reader_t* self = current();
    HWND popup = ::FindWindowW(L"#32768", nullptr);
    if (!self || self->seen || !popup || !::IsWindowVisible(popup)) return;
    ::KillTimer(nullptr, id);
    self->seen = true;
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    read_menu(menu, L"", self->rows);
    std::vector<WPARAM> keys;
    if (self->pick) keys = self->pick(self->rows);
    if (keys.empty()) {
      ::EndMenu();
      return;
    }
    for (WPARAM key : keys) {
      ::PostMessageW(popup, WM_KEYDOWN, key, 0);
      ::PostMessageW(popup, WM_KEYUP, key, 0);
    }
  }
};

// A shell menu of our own: entries with and without the letters the program once looked for, each with
// its verb, a "&View" submenu the program removes and a separator at the end.
class stand_in_menu_t : public IContextMenu2 {
 public:
  struct entry_t {
    const wchar_t* text;
    const wchar_t* verb;
  };
  static constexpr entry_t entries[] = {
      {L"&Detail view", L"detail"}, {L"Remove", L"delete"}, {L"Info", L"properties"},
      {L"&Undo\tCtrl+Z", L"undo"},   {L"R&efresh", L"refresh"},    {L"&Send to", L"sendto"},
  };

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IContextMenu || iid == IID_IContextMenu2) {
      *out = static_cast<IContextMenu2*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives in the test
  HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT index, UINT first, UINT, UINT) override {
    UINT id = first;
    for (const entry_t& e : entries) ::InsertMenuW(menu, index++, MF_BYPOSITION | MF_STRING, id++, e.text);
    HMENU view = ::CreatePopupMenu();
    ::AppendMenuW(view, MF_STRING, id++, L"Large icons");
    ::InsertMenuW(menu, index++, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    ::InsertMenuW(menu, index++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, id - first);
  }
  HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* info) override {
    invoked.push_back(static_cast<int>(reinterpret_cast<UINT_PTR>(info->lpVerb)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR offset, UINT type, UINT*, CHAR* out, UINT size) override {
    if (type != GCS_VERBW || offset >= std::size(entries)) return E_INVALIDARG;
    wcsncpy(reinterpret_cast<wchar_t*>(out), entries[offset].verb, size);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandleMenuMsg(UINT, WPARAM, LPARAM) override { return S_OK; }

  ULONG refs = 1;
  std::vector<int> invoked;  // offsets of the commands run
};

class filelist_context_menu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepare_ui_thread(); }

  void SetUp() override {
    config_params_t::inst()->with_lock([&](config_params_t& c) {
      saved_keys.assign(c.keys, c.keys + c.keys_size);
      // Bindings in file order: the first one of a command is the one shown.
      const key_t keys[] = {
          {1051, WM_KEYDOWN, VK_RETURN, 0, 0, 0}, {1055, WM_KEYDOWN, 'V', 0, 1, 0},
          {1055, WM_KEYDOWN, 'W', 0, 0, 0},       {5005, WM_KEYDOWN, 'P', 1, 0, 0},
          {4005, WM_KEYDOWN, 'T', 0, 0, 1},       {17 + ex_slot, WM_KEYDOWN, 'X', 0, 1, 0},
      };
      c.keys_size = static_cast<int>(std::size(keys));
      std::copy(std::begin(keys), std::end(keys), c.keys);
      wcscpy(c.commands[ex_slot][0], L"echo");
    });
    set_command(L"");
    make_items(a.dir, {L"a.jpg", L"b.jpg", L"sub\\"});
    run = std::make_unique<filelist_run_t>();
    view = run->view();
  }
  void TearDown() override {
    context_menu::hooks_t::inst() = context_menu::hooks_t();
    run.reset();
    set_command(L"");
    config_params_t::inst()->with_lock([&](config_params_t& c) {
      c.keys_size = static_cast<int>(saved_keys.size());
      std::copy(saved_keys.begin(), saved_keys.end(), c.keys);
      c.commands[ex_slot][0][0] = 0;
    });
  }

  static void set_command(const std::wstring& text) {
    config_params_t::inst()->with_lock([&](config_params_t& c) {
      wcsncpy(c.commands[ex_slot][1], text.c_str(), config_text_capacity - 1);
    });
  }
  static std::wstring key_text(const key_t& key) {
    wchar_t text[key_text_capacity] = {};
    key.to_str(text);
    return std::wstring(L"\t") + text;
  }

  path_t fs_path(const std::wstring& name) {
    path_t p;
    EXPECT_TRUE(a.fs->make_path_fast(p, (a.dir + name).c_str()));
    return p;
  }
  path_t node_path(pl_item_t* node) {
    path_t p;
    EXPECT_TRUE(a.fs->make_path_from_pl_item(p, node));
    return p;
  }

  // Shows the menu for the paths with the flags and reads it while open; `keys` pick an entry.
  rows_t show(std::vector<path_t>& paths, bool from_file_list, bool from_tree, bool from_playlist,
              std::function<std::vector<WPARAM>(const rows_t&)> pick = nullptr) {
    std::vector<path_t*> list;
    for (path_t& p : paths) list.push_back(&p);
    menu_reader_t reader;
    reader.pick = std::move(pick);
    menu_reader_t::current() = &reader;
    ::SetTimer(nullptr, 0, 30, &menu_reader_t::tick);
    view->show_context_menu(list.data(), static_cast<int>(list.size()), false, from_file_list, from_tree,
                            from_playlist);
    menu_reader_t::current() = nullptr;
    EXPECT_TRUE(reader.seen) << "no menu was shown";
    return reader.rows;
  }

  static constexpr int ex_slot = 2;
  std::vector<key_t> saved_keys;
  window_scope_t window{0};
  archive_run_t a{"cmenu"};
  std::unique_ptr<filelist_run_t> run;
  filelist_view_t* view = nullptr;
};

// The rows of an entry's text before its shortcut text.
std::wstring without_shortcut(const std::wstring& row) { return row.substr(0, row.find(L'\t')); }

bool has_row(const rows_t& rows, const std::wstring& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Whether a top-level entry shows this text, whatever its shortcut.
bool has_entry(const rows_t& rows, const std::wstring& text) {
  for (const std::wstring& r : rows)
    if (without_shortcut(r) == text) return true;
  return false;
}

std::string dump(const rows_t& rows) {
  std::string out;
  for (const std::wstring& r : rows) {
    for (wchar_t c : r) out += c < 0x80 ? static_cast<char>(c) : '?';
    out += " | ";
  }
  return out;
}

// The shell entries the stand-in leaves after the own entries: its "&View" submenu, its "&Send to"
// (no item lies below a search hit) and its closing separator are gone.
const rows_t merged_shell_rows = {L"-", L"&Detail view", L"Remove", L"Info", L"&Undo\tCtrl+Z", L"R&efresh"};

// The system draws the menu with its menu font: every character of every entry, the program's own and
// the shell's, needs a glyph in it, or it shows as an empty box.
TEST_F(filelist_context_menu, every_entry_of_the_open_menu_has_a_glyph_for_each_character_in_the_menu_font) {
  std::vector<path_t> paths = {fs_path(L"a.jpg")};
  const rows_t rows = show(paths, true, false, false);
  ASSERT_FALSE(rows.empty());
  HFONT font = system_menu_font();
  ASSERT_NE(font, nullptr);
  int japanese = 0;
  for (const std::wstring& row : rows) {
    japanese += std::any_of(row.begin(), row.end(), [](wchar_t c) { return c >= 0x3000; });
    EXPECT_EQ(missing_glyphs(font, row), L"") << "\"" << row << "\" in the face " << drawn_face(font);
  }
  EXPECT_GT(japanese, 0) << dump(rows);
  ::DeleteObject(font);
}

TEST_F(filelist_context_menu, own_entries_per_item_set_read_while_the_menu_is_open) {
  stand_in_menu_t shell;
  context_menu::hooks_t::inst().stand_in_menu = [&](path_t**, int) {
    shell.AddRef();
    return static_cast<IContextMenu*>(&shell);
  };
  set_command(L"\"" + a.dir + L"args_echo.exe\"");
  write_file_bytes(a.dir + L"arc.tarc", tiny_archive({{"d/m.txt", "m"}}));
  make_link(a.dir + L"sub.lnk", a.dir + L"sub");
  pl_item_t *na = nullptr, *nb = nullptr, *folder = nullptr;
  na = add_assigned(a.tree.root, a.dir + L"a.jpg");
  nb = add_assigned(a.tree.root, a.dir + L"b.jpg");
  ASSERT_TRUE(na && nb);
  {
    lock_t lock(a.fs->cs);
    folder = new pl_item_t();
    folder->name.assign(L"v");
    a.tree.root->add_child(folder);
    filesys_t::update_pl_item_unique_path_name(folder);
  }
  path_t search_q, search_r;
  search_q.kind = search_r.kind = 2;
  search_q.path.assign(L"<Everything>\\q");
  search_r.path.assign(L"<Everything>\\r");

  const std::wstring open_key = key_text({1051, WM_KEYDOWN, VK_RETURN, 0, 0, 0});
  const std::wstring view_key = key_text({1055, WM_KEYDOWN, 'V', 0, 1, 0});
  const std::wstring pl_view_key = key_text({5005, WM_KEYDOWN, 'P', 1, 0, 0});
  const std::wstring ex_key = key_text({17 + ex_slot, WM_KEYDOWN, 'X', 0, 1, 0});
  enum caller_t { file_list, tree, status_bar, playlist };
  struct case_t {
    const char* name;
    std::function<std::vector<path_t>()> paths;
    caller_t caller;
    rows_t present;   // exact rows, shortcut texts included; "  " marks a submenu's row
    rows_t absent;    // top-level entry texts, whatever their shortcut
    bool shell_rows;  // the stand-in's rows close the menu
  };
  const case_t cases[] = {
      {"one file", [&] { return std::vector<path_t>{fs_path(L"a.jpg")}; }, file_list,
       {L"開く" + open_key, L"ファイラで開く", L"ビューアで開く" + view_key, L"プレイヤーで開く", L"新しいウィンドウ",
        L"  開く", L"  ファイラで開く", L"関連付けで開く", L"外部コマンド", L"  echo" + ex_key, L"パス文字列のコピー",
        L"実在のパスに変換してコピー"},
       {L"実在のパスに移動して開く", L"プレイリストから削除", L"コピー", L"削除", L"ソート"}, true},
      {"two files", [&] { return std::vector<path_t>{fs_path(L"a.jpg"), fs_path(L"b.jpg")}; }, file_list,
       {L"ビューアで開く" + view_key, L"プレイヤーで開く", L"  ビューアで開く", L"  プレイヤーで開く"},
       {L"開く", L"ファイラで開く", L"関連付けで開く", L"パス文字列のコピー", L"実在のパスに変換してコピー"}, true},
      {"one file from the tree", [&] { return std::vector<path_t>{fs_path(L"a.jpg")}; }, tree,
       {L"開く", L"ビューアで開く", L"  echo"}, {}, true},
      {"one file from the status bar", [&] { return std::vector<path_t>{fs_path(L"a.jpg")}; }, status_bar,
       {L"開く", L"ビューアで開く", L"  echo"}, {}, true},
      {"two playlist nodes", [&] { return std::vector<path_t>{node_path(na), node_path(nb)}; }, playlist,
       {L"ビューアで開く" + pl_view_key, L"  echo" + ex_key, L"プレイリストから削除"},
       {L"プレイヤーで開く", L"開く", L"プレイリストで検索", L"ソート"}, true},
      {"a virtual playlist folder", [&] { return std::vector<path_t>{node_path(folder)}; }, playlist,
       {L"ソート", L"  なし", L"  [x]親フォルダと同じ", L"新しい仮想フォルダ", L"プレイリストから削除", L"プレイリストで検索",
        L"パス文字列のコピー"},
       {L"実在のパスに変換してコピー", L"プロパティ"}, false},
      {"a shortcut", [&] { return std::vector<path_t>{fs_path(L"sub.lnk")}; }, file_list,
       {L"実在のパスに移動して開く", L"実在のパスに移動してファイラで開く", L"実在のパスに移動してビューアで開く",
        L"実在のパスに移動してプレイヤーで開く", L"  実在のパスに移動して開く", L"  実在のパスに移動してプレイヤーで開く"},
       {}, true},
      {"saved searches", [&] { return std::vector<path_t>{search_q, search_r}; }, file_list,
       {L"ビューアで開く" + view_key, L"削除", L"デスクトップにショートカットを作成"}, {L"開く", L"コピー"}, false},
      {"an archive member", [&] { return std::vector<path_t>{fs_path(L"arc.tarc\\d\\m.txt")}; }, file_list,
       {L"開く" + open_key, L"コピー", L"パス文字列のコピー"}, {L"削除", L"プレイリストから削除"}, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<path_t> paths = c.paths();
    const rows_t rows = show(paths, c.caller == file_list, c.caller == tree, c.caller == playlist);
    for (const std::wstring& row : c.present) EXPECT_TRUE(has_row(rows, row)) << dump(rows);
    for (const std::wstring& text : c.absent) EXPECT_FALSE(has_entry(rows, text)) << dump(rows);
    if (c.caller == tree || c.caller == status_bar) {
      for (const std::wstring& row : rows) {
        if (row.compare(0, 1, L"&") && row.compare(0, 2, L"R&")) {
          EXPECT_EQ(row.find(L'\t'), std::wstring::npos) << dump(rows);
        }
      }
    }
    if (c.shell_rows) {
      ASSERT_GE(rows.size(), merged_shell_rows.size()) << dump(rows);
      EXPECT_EQ(rows_t(rows.end() - static_cast<std::ptrdiff_t>(merged_shell_rows.size()), rows.end()), merged_shell_rows)
          << dump(rows);
    }
  }
  ::DeleteFileW((a.dir + L"sub.lnk").c_str());
}

TEST_F(filelist_context_menu, an_external_command_picked_in_the_open_menu_runs_on_the_items) {
  a.run.files.box.install(L"args_echo.exe");
  set_command(L"\"" + a.dir + L"args_echo.exe\" fixed");
  ::DeleteFileW((a.dir + L"args_echo.txt").c_str());
  std::vector<path_t> paths = {fs_path(L"a.jpg"), fs_path(L"b.jpg")};
  // Down to the submenu (separators are skipped), into it, and the first entry.
  auto pick = [](const rows_t& rows) {
    std::vector<WPARAM> keys;
    for (const std::wstring& r : rows) {
      if (r.compare(0, 2, L"  ") == 0 || r == L"-") continue;
      keys.push_back(VK_DOWN);
      if (r == L"外部コマンド") break;
    }
    keys.push_back(VK_RIGHT);
    keys.push_back(VK_RETURN);
    return keys;
  };
  show(paths, true, false, false, pick);
  const std::wstring record = a.dir + L"args_echo.txt";
  ASSERT_TRUE(pump_until([&] { return ::GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000));
  ::Sleep(200);
  std::string bytes = read_file_bytes(record);
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  std::vector<std::wstring> args;
  for (size_t at = 0, end; (end = text.find(L'\0', at)) != std::wstring::npos; at = end + 1)
    args.push_back(text.substr(at, end - at));
  EXPECT_EQ(args, (std::vector<std::wstring>{a.dir + L"args_echo.exe", L"fixed", a.dir + L"a.jpg", a.dir + L"b.jpg"}));
}

// The shell's Delete and Properties are known by their verbs, whatever their texts say; undo, redo,
// refresh and the submenus the program drops still go by their texts.
TEST_F(filelist_context_menu, shell_entries_are_taken_over_by_verb_and_by_the_remaining_text_rules) {
  struct case_t {
    bool deep_results;
    bool send_to_kept;
  };
  for (const case_t& c : {case_t{false, false}, case_t{true, true}}) {
    stand_in_menu_t stand_in;
    context_menu::shell_menu_t shell;
    shell.menu = static_cast<IContextMenu*>(&stand_in);
    HMENU menu = ::CreatePopupMenu();
    stand_in.QueryContextMenu(menu, 0, context_menu::shell_first, context_menu::shell_last, CMF_NORMAL);
    context_menu::examine(menu, shell, 0, c.deep_results);
    EXPECT_EQ(shell.delete_id, 2u) << "the entry whose verb is delete, not the one with \"&D\"";
    EXPECT_EQ(shell.properties_id, 3u);
    EXPECT_EQ(::GetMenuItemID(menu, 0), 1u);
    EXPECT_EQ(::GetMenuItemID(menu, 3), static_cast<UINT>(context_menu::id_undo));
    EXPECT_EQ(::GetMenuItemID(menu, 4), static_cast<UINT>(context_menu::id_refresh));
    rows_t rows;
    read_menu(menu, L"", rows);
    EXPECT_EQ(has_row(rows, L"&Send to"), c.send_to_kept) << dump(rows);
    EXPECT_FALSE(has_row(rows, L"&View")) << dump(rows);
    EXPECT_NE(rows.back(), L"-") << dump(rows);
    ::DestroyMenu(menu);
  }
}

// Where the program takes the shell's Delete over (search results), the real files go to the Recycle
// Bin in one call; elsewhere the entry stays the shell's.
TEST_F(filelist_context_menu, the_taken_over_delete_sends_the_real_files_and_other_routes_invoke_the_shell) {
  struct case_t {
    context_menu::route_t route;
    std::wstring recycled;
    std::vector<int> invoked;
  };
  const case_t cases[] = {
      {context_menu::route_t::results, a.dir + L"a.jpg" + L'\0' + a.dir + L"b.jpg" + L'\0' + L'\0', {}},
      {context_menu::route_t::shell_folder, L"", {1}},
  };
  for (const case_t& c : cases) {
    stand_in_menu_t stand_in;
    context_menu::shell_menu_t shell;
    shell.route = c.route;
    shell.menu = static_cast<IContextMenu*>(&stand_in);
    shell.delete_id = 2;
    std::wstring recycled;
    context_menu::hooks_t::inst().recycle = [&](HWND, const std::wstring& list) { recycled = list; };
    path_t pa = fs_path(L"a.jpg"), pb = fs_path(L"b.jpg");
    path_t* paths[] = {&pa, &pb};
    context_menu::run(view, 2, shell, context_menu::props_t(), paths, 2);
    EXPECT_EQ(recycled, c.recycled);
    EXPECT_EQ(stand_in.invoked, c.invoked);
  }
}

std::wstring clipboard_text() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = static_cast<const wchar_t*>(::GlobalLock(data))) text = p;
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

// The playlist and path entries carried out on real nodes and files: each edit of the playlist is one
// undoable command, and a sort mode the nodes already share records none.
TEST_F(filelist_context_menu, playlist_and_path_entries_act_on_the_chosen_items) {
  pl_item_t* na = add_assigned(a.tree.root, a.dir + L"a.jpg");
  pl_item_t* nb = add_assigned(a.tree.root, a.dir + L"b.jpg");
  ASSERT_TRUE(na && nb);
  pl_item_t* folder = nullptr;
  {
    lock_t lock(a.fs->cs);
    folder = new pl_item_t();
    folder->name.assign(L"v");
    a.tree.root->add_child(folder);
    filesys_t::update_pl_item_unique_path_name(folder);
  }
  auto undo_count = [&] { return static_cast<size_t>(a.fs->undo_pos); };
  auto run_entry = [&](UINT id, std::vector<path_t> paths) {
    std::vector<path_t*> list;
    for (path_t& p : paths) list.push_back(&p);
    context_menu::shell_menu_t shell;
    const context_menu::props_t props = context_menu::compute_props(list.data(), static_cast<int>(list.size()), 0);
    context_menu::run(view, id, shell, props, list.data(), static_cast<int>(list.size()));
    pump_for(300);
  };
  struct case_t {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  size_t undo_before = 0;
  const case_t cases[] = {
      {"remove two entries from the playlist",
       [&] { run_entry(context_menu::id_remove_from_playlist, {node_path(na), node_path(nb)}); },
       [&] {
         EXPECT_EQ(child_names(a.tree.root), (std::vector<std::wstring>{L"v"}));
         EXPECT_EQ(undo_count(), undo_before + 1);
         a.fs->undo_pl();
         EXPECT_EQ(child_names(a.tree.root).size(), 3u);
       }},
      {"sort a folder by name", [&] { run_entry(context_menu::id_sort_first + 1, {node_path(folder)}); },
       [&] {
         EXPECT_EQ(folder->sort_mode, pl_sort_name);
         EXPECT_EQ(undo_count(), undo_before + 1);
       }},
      {"the mode it already has", [&] { run_entry(context_menu::id_sort_first + 1, {node_path(folder)}); },
       [&] { EXPECT_EQ(undo_count(), undo_before); }},
      {"a new virtual folder", [&] { run_entry(context_menu::id_new_virtual_folder, {node_path(folder)}); },
       [&] {
         EXPECT_EQ(child_names(folder), (std::vector<std::wstring>{L"新しい仮想フォルダ"}));
         EXPECT_EQ(undo_count(), undo_before + 1);
       }},
      {"copy the path text", [&] { run_entry(context_menu::id_copy_path, {node_path(folder)}); },
       [&] { EXPECT_EQ(clipboard_text(), node_path(folder).path.c_str()); }},
      {"copy the real path", [&] { run_entry(context_menu::id_copy_real_path, {fs_path(L"sub")}); },
       [&] { EXPECT_EQ(clipboard_text(), a.dir + L"sub"); }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    undo_before = undo_count();
    c.act();
    c.check();
  }
}

}  // namespace
}  // namespace g_t::test
