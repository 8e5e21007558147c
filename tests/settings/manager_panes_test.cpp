// The four store managers: the existence rule on a temporary folder, the check on its worker thread
// with Cancel and the one quit it may post, the filter, and what a delete does to each store.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/clients/saver_link.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "navigation/tree_view.h"
#include "settings/stores/config_pain_mgr.h"
#include "settings/stores/exist_rule.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/parked_saver.h"
#include "tests/support/sandbox.h"
#include "viewer/view/viewer_view.h"

namespace {

using g_t::config_pain_mgr_t;
using g_t::config_pain_thumb_mgr_t;
using g_t::tree_view_t;
using g_t::viewer_view_t;
using texts_t = std::vector<std::wstring>;

constexpr int pin_page = 7, bookmark_page = 11, resume_page = 12, thumb_page = 25;

void write_file(const std::wstring& path) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  ::CloseHandle(f);
}

// A drive letter that names no drive.
std::wstring absent_drive() {
  for (wchar_t letter = L'Q'; letter <= L'Z'; ++letter) {
    const std::wstring root = std::wstring(1, letter) + L":\\";
    if (::GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) return root;
  }
  // Empty when Q to Z are all taken. The caller must check for that, since an empty root would
  // turn the path built from it into a relative one.
  return L"";
}

g_t::saver_t::options_t idle_options() {
  return g_t::test::parked_saver_options(L"manager_panes_test");
}

// Made once and kept until the process ends, so TearDown can install it in the stores in place of
// the fixture's own link, which is destroyed with the fixture.
g_t::saver_t& parked_link() {
  static g_t::saver_t parked(idle_options());
  return parked;
}

class manager_panes_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    box = std::make_unique<g_t::test::sandbox_t>("mgr");
    base = box->dir();
    link = std::make_unique<g_t::saver_t>(idle_options());
    tree_view_t::install_pin_saver(*link);
    viewer_view_t::install_saver_sources(*link);
    cache = std::make_unique<g_t::thumb_cache_t>(base + L"thumbs\\");
    window = open();
  }
  // The hook goes first because it refers to locals of the test body. The base fixture is torn
  // down before the cache because the thumbnail pane holds a plain pointer to it, and the folder
  // goes after the cache that keeps its files there.
  void TearDown() override {
    config_pain_mgr_t::exist_work_t::after_entry_hook = nullptr;
    settings_window_test_t::TearDown();
    tree_view_t::install_pin_saver(parked_link());
    viewer_view_t::install_saver_sources(parked_link());
    cache.reset();
    box.reset();
  }

  // Points the page at the cache in the test folder. The page lists what its cache holds, so a
  // test takes the thumbnail pane from here and not from pane_of.
  config_pain_thumb_mgr_t* thumbs() {
    auto* pane = pane_of<config_pain_thumb_mgr_t>(window, thumb_page);
    pane->cache = cache.get();
    return pane;
  }
  void add_thumbs(const texts_t& keys) {
    const char bytes[4] = {1, 2, 3, 4};
    for (const std::wstring& key : keys) cache->add_thumb(key.c_str(), bytes, sizeof bytes, 0, 1);
  }
  static texts_t lines(config_pain_mgr_t* pane) {
    texts_t out;
    const int count = static_cast<int>(::SendMessageW(pane->th_list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[1024] = {};
      ::SendMessageW(pane->th_list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
  static int selected(config_pain_mgr_t* pane) {
    return static_cast<int>(::SendMessageW(pane->th_list, LB_GETSELCOUNT, 0, 0));
  }
  // Button ids as the tests use them: 1 loads the list, 2 starts the check, 3 deletes the selected
  // lines, 4 filters, 5 selects all lines and 6 none. The message is sent, not posted, so press
  // returns when the handler has finished, and for a check that means after the worker is done.
  static void press(config_pain_mgr_t* pane, int id) {
    ::SendMessageW(pane->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  // LB_SETSEL adds to the selection, and a line of -1 would select the whole list, so the line
  // must exist.
  static void select_line(config_pain_mgr_t* pane, int line) { ::SendMessageW(pane->th_list, LB_SETSEL, TRUE, line); }
  // Handles the thread's queue up to a message posted now and what is left after it; false when a
  // WM_QUIT turns up.
  static bool outer_loop_still_runs() {
    const UINT marker = WM_APP + 77;
    ::PostThreadMessageW(::GetCurrentThreadId(), marker, 0, 0);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      // A thread message has no window, so a window message with the same number is not taken for
      // the marker.
      if (msg.message == marker && !msg.hwnd) break;
      ::DispatchMessageW(&msg);
    }
    // GetMessageW returns 0 for WM_QUIT, which ends the loop above with that message in msg and
    // the marker still unread.
    if (msg.message != marker) return false;
    // A quit request from PostQuitMessage waits until the queue is empty.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return false;
      ::DispatchMessageW(&msg);
    }
    return true;
  }

  std::unique_ptr<g_t::test::sandbox_t> box;
  std::wstring base;
  std::unique_ptr<g_t::saver_t> link;
  std::unique_ptr<g_t::thumb_cache_t> cache;
  g_t::config_window_t* window = nullptr;
};

TEST_F(manager_panes_test, existence_rule_keeps_texts_without_a_path_unc_paths_files_and_archive_members) {
  write_file(base + L"x.zip");
  write_file(base + L"plain.jpg");
  ::CreateDirectoryW((base + L"folder").c_str(), nullptr);
  const std::wstring no_drive = absent_drive();
  ASSERT_FALSE(no_drive.empty());
  // x.zip is an empty file, so a path below it counts as present without the archive being read.
  // The rule looks at the nearest ancestor that exists: for the path below x.zip that is a file,
  // for the one below folder\gone it is a folder. The absent drive has no such ancestor at all.
  struct case_t {
    std::wstring text;
    bool exists;
  } cases[] = {
      {L"", true},
      {L"no backslash here", true},
      {L"\\\\server\\share\\x", true},  // never asked of the network
      {base + L"plain.jpg", true},
      {base + L"folder", true},
      {base + L"x.zip\\c\\d.jpg", true},  // below a file: an archive member
      {base + L"folder\\gone\\d.jpg", false},  // nearest existing ancestor a folder
      {base + L"gone.jpg", false},
      {no_drive + L"a\\b.jpg", false},
  };
  for (const case_t& c : cases) EXPECT_EQ(g_t::entry_exists(c.text), c.exists) << c.text;
}

TEST_F(manager_panes_test, a_check_keeps_only_missing_entries_selected_and_a_second_check_tests_nothing_new) {
  write_file(base + L"here.jpg");
  write_file(base + L"inner.zip");
  const std::wstring gone = base + L"gone.jpg";
  // The type prefix is skipped in upper, lower or mixed case before the path is tested. Three
  // entries are found, here.jpg twice and the member below inner.zip, so gone.jpg and lost.jpg
  // stay.
  add_thumbs({base + L"here.jpg", gone, L"<TYPE1>" + base + L"here.jpg", L"<type1>" + base + L"inner.zip\\p.jpg",
              L"<Type1>" + base + L"lost.jpg"});
  config_pain_thumb_mgr_t* pane = thumbs();
  EXPECT_TRUE(lines(pane).empty()) << "the list waits for reload";
  press(pane, 1);
  ASSERT_EQ(lines(pane).size(), 5u);
  press(pane, 2);
  EXPECT_EQ(lines(pane), (texts_t{gone, L"<Type1>" + base + L"lost.jpg"}));
  EXPECT_EQ(selected(pane), 2);
  EXPECT_TRUE(outer_loop_still_runs());

  // Were the entries tested again, the one that now exists would leave the list.
  write_file(gone);
  press(pane, 2);
  EXPECT_EQ(lines(pane), (texts_t{gone, L"<Type1>" + base + L"lost.jpg"}));
  EXPECT_TRUE(outer_loop_still_runs());
}

TEST_F(manager_panes_test, cancel_keeps_what_was_found_missing_and_the_outer_loop_gets_no_stray_quit) {
  texts_t keys;
  for (int i = 0; i < 30; ++i) keys.push_back(base + L"gone" + std::to_wstring(100 + i) + L".jpg");
  add_thumbs(keys);
  config_pain_thumb_mgr_t* pane = thumbs();
  // The worker calls the hook after each entry, so being held at index 5 means that entries 0 to 5
  // were tested: six lines stay and the 24 untested ones leave the list. Index 9 gives ten in the
  // same way, and index 29 is the last entry, so all 30 stay.
  struct case_t {
    const char* name;
    size_t hold_at;   // the entry after which the worker is held
    UINT message;     // what the user does meanwhile
    bool wait;        // whether the worker waits until the cancel was handled
    size_t expected;  // lines afterwards
  } cases[] = {
      {"Cancel mid-list", 5, WM_COMMAND, true, 6},
      {"close box mid-list", 9, WM_CLOSE, true, 10},
      {"Cancel meeting the worker's end", 29, WM_COMMAND, false, 30},
  };
  for (const case_t& c : cases) {
    // Starts as true so that the test fails if the hook is never reached.
    bool owner_enabled_meanwhile = true;
    config_pain_mgr_t::exist_work_t::after_entry_hook = [&](config_pain_mgr_t::exist_work_t* work, size_t i) {
      if (i != c.hold_at) return;
      // Closing the main window that opened the settings would take the pane away under the check.
      owner_enabled_meanwhile = ::IsWindowEnabled(owner.get_handle()) != FALSE;
      ::PostMessageW(work->wnd, c.message, c.message == WM_COMMAND ? 1 : 0, 0);
      // Waits for up to 5000 sleeps of a millisecond until the cancel has cleared running, so that
      // no further entry is tested. In the case without the wait, the worker may finish while the
      // cancel is still in the queue; if both then asked the check's loop to end, the second quit
      // would reach the outer loop.
      for (int waited = 0; c.wait && work->running.load() && waited < 5000; ++waited) ::Sleep(1);
    };
    press(pane, 1);
    press(pane, 2);
    EXPECT_EQ(lines(pane).size(), c.expected) << c.name;
    EXPECT_TRUE(::IsWindowEnabled(window->hwnd())) << c.name;
    EXPECT_FALSE(owner_enabled_meanwhile) << c.name;
    EXPECT_TRUE(::IsWindowEnabled(owner.get_handle())) << c.name;
    EXPECT_TRUE(outer_loop_still_runs()) << c.name;
  }
}

TEST_F(manager_panes_test, the_filter_folds_only_a_to_z_and_an_empty_filter_changes_nothing) {
  add_thumbs({L"xabcx", L"XaBcX", L"ab c", L"\u00c4bc", L"\u00e4bc"});
  config_pain_thumb_mgr_t* pane = thumbs();
  // ABC matches xabcx and XaBcX, but the space in "ab c" breaks the match. The filter U+00E4 keeps
  // the lower-case entry and not the one with U+00C4, since letters outside A to Z compare
  // exactly. Kept lines end up selected, except that an empty filter selects nothing.
  struct case_t {
    const wchar_t* filter;
    texts_t kept;
    int selected;
  } cases[] = {
      {L"ABC", {L"xabcx", L"XaBcX"}, 2},
      {L"\u00e4", {L"\u00e4bc"}, 1},
      {L"", {L"xabcx", L"XaBcX", L"ab c", L"\u00c4bc", L"\u00e4bc"}, 0},
  };
  for (const case_t& c : cases) {
    press(pane, 1);
    ::SetWindowTextW(pane->search_edit, c.filter);
    press(pane, 4);
    EXPECT_EQ(lines(pane), c.kept) << c.filter;
    EXPECT_EQ(selected(pane), c.selected) << c.filter;
  }
  press(pane, 1);
  press(pane, 5);
  EXPECT_EQ(selected(pane), 5);
  press(pane, 6);
  EXPECT_EQ(selected(pane), 0);
}

TEST_F(manager_panes_test, the_search_field_shows_its_cue_banner_under_common_controls_6) {
  // The program's manifest asks for common controls 6; the test program has none, so the pane is made
  // under an activation context with the same dependency.
  const std::wstring manifest = base + L"cc6.manifest";
  const char text[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"><dependency><dependentAssembly>"
      "<assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
      "processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
      "</dependentAssembly></dependency></assembly>";
  HANDLE f = ::CreateFileW(manifest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ::WriteFile(f, text, sizeof text - 1, &put, nullptr);
  ::CloseHandle(f);
  ACTCTXW context = {sizeof context};
  context.lpSource = manifest.c_str();
  HANDLE actctx = ::CreateActCtxW(&context);
  ASSERT_NE(actctx, INVALID_HANDLE_VALUE);
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(::ActivateActCtx(actctx, &cookie));
  {
    // The pane has its own block so that its windows are both made and destroyed while the context
    // is active. The settings window's own thumbnail pane was made before that, in SetUp, and so
    // cannot be used here.
    config_pain_thumb_mgr_t pane(&owner, window->hwnd());
    wchar_t cue[32] = {};
    ::SendMessageW(pane.search_edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 32);
    EXPECT_STREQ(cue, L"< \u691c\u7d22 >");
  }
  ::DeactivateActCtx(0, cookie);
  ::ReleaseActCtx(actctx);
}

TEST_F(manager_panes_test, deleting_thumbnails_rewrites_the_index_even_with_nothing_selected) {
  add_thumbs({L"k1", L"k2", L"k3"});
  config_pain_thumb_mgr_t* pane = thumbs();
  press(pane, 1);
  auto index_size = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ::GetFileAttributesExW((base + L"thumbs\\index").c_str(), GetFileExInfoStandard, &data);
    return data.nFileSizeLow;
  };
  const DWORD full = index_size();
  // The sizes below are counted in records of 1056 bytes, and the file is read by that layout, so
  // a changed entry_t must stop the test.
  ASSERT_EQ(sizeof(g_t::thumb_cache_t::entry_t), 1056u);
  cache->remove_thumb_no_write(L"k1");  // in memory only, as a batch would leave it
  ASSERT_EQ(index_size(), full);
  press(pane, 3);
  // Nothing is selected, yet the file is one record shorter: the delete writes the cache as it is
  // in memory, without k1.
  EXPECT_EQ(index_size(), full - 1056);

  select_line(pane, pane->find_line(L"k2"));
  press(pane, 3);
  EXPECT_EQ(index_size(), full - 2 * 1056);
  // k1 left the cache but not the list, because a delete takes away the selected lines and does
  // not load the list again.
  EXPECT_EQ(lines(pane), (texts_t{L"k1", L"k3"}));
  // The record left in the file, read as the file lays it out: the key at the start of the record.
  cache.reset();
  HANDLE f = ::CreateFileW((base + L"thumbs\\index").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // 1056 bytes are 528 two-byte characters. tag_offset skips what comes before the first record,
  // and with k1 and k2 gone the first record is k3.
  std::vector<wchar_t> record(1056 / 2);
  DWORD got = 0;
  ::SetFilePointer(f, g_t::thumb_cache_t::tag_offset, nullptr, FILE_BEGIN);
  ::ReadFile(f, record.data(), 1056, &got, nullptr);
  ::CloseHandle(f);
  ASSERT_EQ(got, 1056u);
  EXPECT_STREQ(record.data(), L"k3");
}

// The process's pins, resume paths and bookmarks put aside for one test and brought back after it.
class store_swap_t {
 public:
  store_swap_t() {
    // The pin lock is taken before the store lock, here and in the destructor. Code that needs
    // both must keep that order, or two threads could each wait for the other.
    g_t::lock_t pins(tree_view_t::get_pin_lock());
    pins_.swap(tree_view_t::get_pined_paths().entries);
    g_t::lock_t stores(viewer_view_t::get_store_lock());
    memory_.swap(viewer_view_t::get_cursor_memory());
    marks_.swap(viewer_view_t::get_bookmarks());
  }
  ~store_swap_t() {
    g_t::lock_t pins(tree_view_t::get_pin_lock());
    // Deletes the test's entries before the old ones return. The swap then leaves the dead
    // pointers in this object's vector, which frees its array and does not touch them.
    for (auto* entry : tree_view_t::get_pined_paths().entries) delete entry;
    pins_.swap(tree_view_t::get_pined_paths().entries);
    g_t::lock_t stores(viewer_view_t::get_store_lock());
    for (auto* entry : viewer_view_t::get_cursor_memory()) delete entry;
    memory_.swap(viewer_view_t::get_cursor_memory());
    for (auto* entry : viewer_view_t::get_bookmarks()) delete entry;
    marks_.swap(viewer_view_t::get_bookmarks());
  }

 private:
  std::vector<tree_view_t::pin_t*> pins_;
  std::vector<viewer_view_t::cursor_memory_entry_t*> memory_;
  std::vector<viewer_view_t::bookmark_t*> marks_;
};

texts_t pin_texts() {
  g_t::lock_t lock(tree_view_t::get_pin_lock());
  texts_t out;
  for (const auto* entry : tree_view_t::get_pined_paths().entries) out.push_back(entry->text);
  return out;
}

texts_t resume_texts() {
  g_t::lock_t lock(viewer_view_t::get_store_lock());
  texts_t out;
  for (const auto* entry : viewer_view_t::get_cursor_memory()) out.push_back(entry->unique_path);
  return out;
}

texts_t bookmark_texts() {
  g_t::lock_t lock(viewer_view_t::get_store_lock());
  texts_t out;
  for (const auto* entry : viewer_view_t::get_bookmarks()) out.push_back(entry->text);
  return out;
}

TEST_F(manager_panes_test, pins_and_resume_paths_go_by_identity_and_text_so_a_reused_address_survives) {
  store_swap_t swap;
  tree_view_t::pin_t* reused_pin = nullptr;
  viewer_view_t::cursor_memory_entry_t* reused_record = nullptr;
  {
    g_t::lock_t lock(tree_view_t::get_pin_lock());
    for (const wchar_t* text : {L"Q:\\pinned\\a", L"Q:\\pinned\\b"})
      tree_view_t::get_pined_paths().entries.push_back(new tree_view_t::pin_t(text));
    reused_pin = tree_view_t::get_pined_paths().entries[1];
    g_t::lock_t stores(viewer_view_t::get_store_lock());
    for (const wchar_t* text : {L"Q:\\seen\\a", L"Q:\\seen\\b"}) {
      auto* record = new viewer_view_t::cursor_memory_entry_t();
      record->unique_path = text;
      viewer_view_t::get_cursor_memory().push_back(record);
    }
    reused_record = viewer_view_t::get_cursor_memory()[1];
  }
  auto* pins = pane_of<config_pain_mgr_t>(window, pin_page);
  auto* resume = pane_of<config_pain_mgr_t>(window, resume_page);
  press(pins, 1);
  press(resume, 1);
  {
    // Another window removed the second entries, and new ones came at the same addresses.
    g_t::lock_t lock(tree_view_t::get_pin_lock());
    // Changing the text in place gives what the pane would see if a new entry had been put at a
    // freed address: the same pointer with another text.
    reused_pin->text = L"Q:\\pinned\\new";
    reused_record->unique_path = L"Q:\\seen\\new";
  }
  // Both rows are selected and leave the list. In the store the first entry matches by address and
  // text and is removed; the second has the right address but a new text, so it stays.
  for (config_pain_mgr_t* pane : {pins, resume}) {
    press(pane, 5);
    press(pane, 3);
    EXPECT_TRUE(lines(pane).empty());
  }
  EXPECT_EQ(pin_texts(), (texts_t{L"Q:\\pinned\\new"}));
  EXPECT_EQ(resume_texts(), (texts_t{L"Q:\\seen\\new"}));
  EXPECT_TRUE(link->is_dirty(g_t::saver_pin));
  EXPECT_TRUE(link->is_dirty(g_t::saver_viewer_cm));
}

TEST_F(manager_panes_test, bookmarks_go_by_exact_text_first_match_only) {
  store_swap_t swap;
  {
    g_t::lock_t lock(viewer_view_t::get_store_lock());
    for (const wchar_t* text : {L"Q:\\m\\p1.jpg", L"Q:\\M\\P1.jpg", L"Q:\\m\\p1.jpg", L"Q:\\m\\p2.jpg"}) {
      auto* bookmark = new viewer_view_t::bookmark_t();
      bookmark->text = text;
      viewer_view_t::get_bookmarks().push_back(bookmark);
    }
  }
  auto* pane = pane_of<config_pain_mgr_t>(window, bookmark_page);
  press(pane, 1);
  select_line(pane, 0);
  press(pane, 3);
  EXPECT_EQ(bookmark_texts(), (texts_t{L"Q:\\M\\P1.jpg", L"Q:\\m\\p1.jpg", L"Q:\\m\\p2.jpg"}));
  EXPECT_EQ(lines(pane), (texts_t{L"Q:\\M\\P1.jpg", L"Q:\\m\\p1.jpg", L"Q:\\m\\p2.jpg"}));
  EXPECT_TRUE(link->is_dirty(g_t::saver_viewer_bm));
}

TEST_F(manager_panes_test, a_delete_with_nothing_selected_still_marks_each_store_for_saving) {
  store_swap_t swap;
  struct case_t {
    int page;
    g_t::saver_kind_t kind;
  } cases[] = {{pin_page, g_t::saver_pin}, {resume_page, g_t::saver_viewer_cm}, {bookmark_page, g_t::saver_viewer_bm}};
  for (const case_t& c : cases) {
    auto* pane = pane_of<config_pain_mgr_t>(window, c.page);
    press(pane, 1);
    // Loading a list must not mark the store, or the check after the delete would prove nothing.
    ASSERT_FALSE(link->is_dirty(c.kind)) << c.page;
    press(pane, 3);
    EXPECT_TRUE(link->is_dirty(c.kind)) << c.page;
  }
}

TEST_F(manager_panes_test, the_thumbnail_page_shows_its_list_filter_row_and_buttons) {
  add_thumbs({base + L"a.jpg", L"<type1>" + base + L"b.zip\\c.jpg"});
  ::SendMessageW(window->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(window->group_items[6]));
  select(window->tree, window->page_items[thumb_page]);
  config_pain_thumb_mgr_t* pane = thumbs();
  press(pane, 1);
  ::SetForegroundWindow(window->hwnd());
  // Gives the windows time to paint before the picture is taken.
  g_t::test::pump_messages(300);
  g_t::test::capture_t shot = g_t::test::capture_window(window->hwnd());
  EXPECT_TRUE(shot.save_bmp(g_t::get_module_dir() + L"settings_manager_test.bmp"));
  RECT list = {}, button = {};
  ::GetWindowRect(pane->th_list, &list);
  ::GetWindowRect(pane->delete_btn, &button);
  EXPECT_TRUE(::IsWindowVisible(pane->th_list));
  // Screen coordinates grow downwards, so this means that the list ends above the delete button.
  EXPECT_LT(list.bottom, button.top);
}

}  // namespace
