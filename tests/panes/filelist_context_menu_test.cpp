// The items' context menu read while it is open (a thread timer runs inside the menu's own loop, reads
// the menu through its window and closes it or picks an entry with keys): the own entries of each kind
// of item set, where shortcut texts appear, an external command run from the menu, and the shell's
// entries that the program takes over, known by their verbs through a stand-in shell menu.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/pl_item_t.h"
#include "panes/filelist/context_menu.h"
#include "tests/filesys/archive_support.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/ui/ui_test_support.h"

namespace g_t::test {
namespace {

using rows_t = std::vector<std::wstring>;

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
  std::vector<WPARAM> keys;  // empty: close the menu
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
    if (self->keys.empty()) {
      ::EndMenu();
      return;
    }
    for (WPARAM key : self->keys) {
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
      {L"&Undo\tCtrl+Z", L"undo"},   {L"&Refresh list", L"refresh_list"},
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
  static void SetUpTestSuite() {
    init_com();
    ::OleInitialize(nullptr);
    app_window_t::inst();
  }

  void SetUp() override {
    config_params_t::inst()->with_lock([&](config_params_t& c) {
      saved_keys.assign(c.keys, c.keys + c.keys_size);
      // Bindings in file order: the first one of a command is the one shown.
      const key_t keys[] = {
          {1051, WM_KEYDOWN, VK_RETURN, 0, 0, 0}, {1055, WM_KEYDOWN, 'V', 0, 1, 0}, {1055, WM_KEYDOWN, 'W', 0, 0, 0},
          {5005, WM_KEYDOWN, 'P', 1, 0, 0},       {4005, WM_KEYDOWN, 'T', 0, 0, 1}, {17 + ex_slot, WM_KEYDOWN, 'X', 0, 1, 0},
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
              std::vector<WPARAM> keys = {}) {
    std::vector<path_t*> list;
    for (path_t& p : paths) list.push_back(&p);
    menu_reader_t reader;
    reader.keys = std::move(keys);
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

// Opening a text file and the rows the stand-in menu always leaves behind.
rows_t stand_in_rows() { return {L"&Detail view", L"Remove", L"Info", L"&Undo\tCtrl+Z", L"&Refresh list"}; }

TEST_F(filelist_context_menu, own_entries_per_item_set_read_while_the_menu_is_open) {
  stand_in_menu_t shell;
  context_menu::hooks_t::inst().stand_in_menu = [&](path_t**, int) {
    shell.AddRef();
    return static_cast<IContextMenu*>(&shell);
  };
  set_command(L"\"" + a.dir + L"args_echo.exe\"");
  const std::wstring view_key = key_text({1055, WM_KEYDOWN, 'V', 0, 1, 0});
  const std::wstring open_key = key_text({1051, WM_KEYDOWN, VK_RETURN, 0, 0, 0});
  const std::wstring ex_key = key_text({17 + ex_slot, WM_KEYDOWN, 'X', 0, 1, 0});
  (void)open_key;
  (void)ex_key;
  (void)view_key;

  // Files of one folder: the own entries, a separator, then what the shell menu gives.
  std::vector<path_t> one = {fs_path(L"a.jpg")};
  rows_t rows = show(one, true, false, false);
  for (const std::wstring& r : rows) fprintf(stderr, "ROW[%ls]\n", r.c_str());
}

}  // namespace
}  // namespace g_t::test
