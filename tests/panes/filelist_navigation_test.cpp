// The file-list view over temporary folders: showing folders and the item the user came from, the
// shell changes merged into the listing, the removal rule of every merge, saved searches, and where a
// stored path lies after a rename.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_cmd.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/view_links.h"
#include "tests/filesys/archive_support.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/async_op.h"
#include "tests/support/loop_until.h"
#include "tests/support/make_dirs.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_thread.h"

namespace g_t::test {
namespace {

using view_t = filelist_view_t;
using op_result_t = std::shared_ptr<std::string>;

// Gives each test a fresh sandbox folder and a running file-list view. Tests navigate through
// run_op or start_op, which run work as async operations of the view's window, then read the
// view's public state directly. Edits made to that state by hand take view->lock first.
class filelist_navigation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepare_ui_thread(); }

  // The sandbox comes first because run's view will list folders inside it. The view pointer is
  // borrowed from run, so it is valid only while run holds its object.
  void SetUp() override {
    box = std::make_unique<sandbox_t>("filelist_nav");
    base = box->plain_dir();
    run = std::make_unique<filelist_run_t>();
    view = run->view();
  }

  // The view goes before the folders it may still be showing. Tests that already reset run reach
  // this with an empty pointer, and a second reset does nothing.
  void TearDown() override {
    run.reset();
    box.reset();
  }

  // Tests wait on a visible result, such as a name turning up in the listing, instead of a fixed
  // delay. Callers assert on the return value, so a change that does not arrive within the limit
  // ends the test at that point.
  static bool run_until(const std::function<bool()>& done, DWORD ms = 20000) { return loop_until(done, ms); }

  // Starts `body` as an async operation of kind 1 of the view's window; its outcome: "running", then
  // "done", "failed" or "cancelled".
  op_result_t start_op(std::function<void()> body) { return start_async_op(run->host.get_id(), std::move(body)); }

  std::string run_op(std::function<void()> body) { return run_async_op(run->host.get_id(), std::move(body)); }

  // Expects a path with no leading backslash: full(L"a\\f1") gives base, a backslash, then a\f1.
  std::wstring full(const std::wstring& relative) const { return base + L"\\" + relative; }
  std::wstring make_dir(const std::wstring& relative) { return make_dirs(base, relative); }
  // The parent folder must exist, since CreateFileW makes no folders. CREATE_ALWAYS empties a file
  // that is already there, so a test may make the same name again. The handle is closed at once
  // because it shares nothing and would block a later move or delete. The path is returned so that
  // a call can feed notify_paths directly.
  std::wstring make_file(const std::wstring& relative) {
    const std::wstring file = full(relative);
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
    return file;
  }
  // Uses EXPECT because ASSERT cannot return from a function with a result. A failed make_path is
  // therefore recorded and the test goes on with whatever is in p.
  static path_t made(const std::wstring& fs_path) {
    path_t p;
    EXPECT_TRUE(filesys_t::inst()->make_path(p, fs_path.c_str())) << std::string(fs_path.begin(), fs_path.end());
    return p;
  }
  // The program's own text for a file-system path. Expected values for path.path go through here,
  // while results of get_fs_path are compared with full() directly, because the two forms need not
  // be the same text.
  static std::wstring text_of(const std::wstring& fs_path) { return made(fs_path).path.c_str(); }

  // Shows a file-system path as the address bar would; the outcome of the operation.
  std::string show(const std::wstring& fs_path) {
    // The path is made before the operation starts and captured by value, so a failure to make it
    // is reported apart from the outcome of the navigation.
    path_t p = made(fs_path);
    return run_op([this, p] { view->set_path_async(p, false); });
  }

  std::vector<std::wstring> names() const {
    std::vector<std::wstring> out;
    for (item_t* item : view->items) out.push_back(item->path.disp_name.c_str());
    return out;
  }
  // Exact, case-sensitive match; the first hit wins and -1 means not listed. Tests look indices up
  // here or call order_by_name first, so they do not depend on the order in which a folder is
  // enumerated.
  int index_of(const std::wstring& name) const {
    for (size_t i = 0; i < view->items.size(); ++i)
      if (name == view->items[i]->path.disp_name.c_str()) return static_cast<int>(i);
    return -1;
  }
  // An index of -1 or one past the end gives an empty string, so a lost focus shows up as a failed
  // comparison instead of a bad read.
  std::wstring focused() const {
    const int f = view->focus_index;
    return f >= 0 && f < static_cast<int>(view->items.size()) ? view->items[f]->path.disp_name.c_str() : L"";
  }
  // Reads the flag on each item, not the select_first and select_last span, which some tests check
  // separately.
  std::vector<std::wstring> selected() const {
    std::vector<std::wstring> out;
    for (item_t* item : view->items)
      if (item->selected) out.push_back(item->path.disp_name.c_str());
    return out;
  }
  // Puts the items in name order with matching listing positions, so that tables can name indices.
  void order_by_name() {
    // Items and their list_pos change together under the lock. Focus and selection span are left
    // as they were and may now point at other items, so a test that needs them sets them after
    // this call.
    lock_t hold(view->lock);
    std::sort(view->items.begin(), view->items.end(), [](item_t* a, item_t* b) {
      return _wcsicmp(a->path.disp_name.c_str(), b->path.disp_name.c_str()) < 0;
    });
    for (size_t i = 0; i < view->items.size(); ++i) view->items[i]->list_pos = static_cast<int32_t>(i);
  }
  std::vector<std::wstring> memory_paths() const {
    std::vector<std::wstring> out;
    for (const view_t::select_memory_entry_t& e : view->select_memory) out.push_back(e.path);
    return out;
  }

  // Members are destroyed in reverse order, so run would go before box even without TearDown.
  std::unique_ptr<sandbox_t> box;
  std::wstring base;
  std::unique_ptr<filelist_run_t> run;
  view_t* view = nullptr;
};

// The view of window 0 receives the shell's notifications through the file system's fan-out.
class shell_links_t {
 public:
  // The window list and the links are set before the notifier exists, so its first notification
  // already finds a way to the view. The only entry is window 0.
  shell_links_t() {
    view_links_t& links = view_links_t::inst();
    links.main_windows = [] { return std::vector<main_window_entry_t>{{0, window_in_use}}; };
    view_t::install_change_links();
    notify = std::make_unique<change_notify_t>(nullptr);
  }
  // Undone in reverse: the notifier stops first, then the shared links go back to a
  // default-constructed state, so nothing installed here carries over into the next test.
  ~shell_links_t() {
    notify.reset();
    view_links_t::inst() = view_links_t();
  }
  std::unique_ptr<change_notify_t> notify;
};

// Only reports a change; the caller has to make it on disk first. SHCNF_FLUSH delivers the event
// before the call returns, yet the tests still poll the listing, since delivery does not prove
// that the merge is finished. Events about a single item pass null for the second path.
void notify_paths(LONG event, const std::wstring& a, const std::wstring& b = L"") {
  ::SHChangeNotify(event, SHCNF_PATHW | SHCNF_FLUSH, a.c_str(), b.empty() ? nullptr : b.c_str());
}

// ---- Showing folders and the item the user came from

TEST_F(filelist_navigation, a_file_path_opens_its_folder_with_the_file_selected_and_going_up_selects_the_folder_left) {
  make_dir(L"a\\sub");
  make_file(L"a\\f1");
  make_file(L"a\\f2");
  ASSERT_EQ(show(full(L"a\\f2")), "done");
  // The view's path is the folder, although a file path was given; the file only decides focus and
  // selection. The three names are sub, f1 and f2.
  EXPECT_EQ(std::wstring(view->path.path.c_str()), text_of(full(L"a")));
  EXPECT_EQ(names().size(), 3u);
  EXPECT_EQ(focused(), L"f2");
  EXPECT_EQ(selected(), std::vector<std::wstring>{L"f2"});
  EXPECT_EQ(run->host.focus_later, view->hwnd()) << "the keyboard follows to the list";

  ASSERT_EQ(show(full(L"a\\sub")), "done");
  EXPECT_TRUE(view->items.empty());
  // This path names no item inside the folder, so the focus on sub can only come from what the
  // view remembered when it left a\sub.
  ASSERT_EQ(show(full(L"a")), "done");
  EXPECT_EQ(focused(), L"sub") << "the memory names the folder that was left";
  EXPECT_EQ(selected(), std::vector<std::wstring>{L"sub"});
}

TEST_F(filelist_navigation, entering_a_subfolder_leaves_the_memory_alone_and_leaving_it_for_another_rebuilds_it) {
  make_dir(L"a\\sub");
  make_dir(L"b");
  make_file(L"a\\sub\\inner");
  ASSERT_EQ(show(full(L"a")), "done");
  ASSERT_EQ(show(full(L"a\\sub")), "done");
  // Taken once the view is inside a\sub, so the later comparison shows that leaving for b is what
  // changed the memory.
  const std::vector<std::wstring> before = memory_paths();
  ASSERT_EQ(show(full(L"a\\sub\\inner")), "done");  // the same folder, the file focused
  ASSERT_EQ(focused(), L"inner");

  // Folder b is not an ancestor of a\sub, so the old entries do not describe the way out and the
  // memory is built anew from the folder being left.
  ASSERT_EQ(show(full(L"b")), "done");
  EXPECT_NE(memory_paths(), before);
  const std::vector<std::wstring> parts = filesys_t::parse_path(text_of(full(L"a\\sub")).c_str());
  const std::vector<std::wstring> memory = memory_paths();
  // With N components in the path of a\sub, entries 0 to N-1 hold its levels from the root down,
  // so entry N-1 is a\sub itself and entry N is the focused file inner. Its list_pos is 0 because
  // it is the only item there.
  ASSERT_EQ(memory.size(), parts.size() + 1) << "every level of the folder left, then its focused item";
  EXPECT_EQ(memory[parts.size() - 1], text_of(full(L"a\\sub")));
  EXPECT_EQ(memory.back(), text_of(full(L"a\\sub\\inner")));
  EXPECT_EQ(view->select_memory.back().list_pos, 0);
}

TEST_F(filelist_navigation, a_refresh_finds_the_focused_item_again) {
  make_dir(L"a");
  for (int i = 0; i < 8; ++i) make_file(L"a\\f" + std::to_wstring(i));
  ASSERT_EQ(show(full(L"a")), "done");
  const int at = index_of(L"f5");
  {
    // The lock covers just the selection and is released at the end of this block, before the
    // navigation below is started and waited for.
    lock_t hold(view->lock);
    view->select_item(at, false, false, false);
  }
  ASSERT_EQ(run_op([this] { view->set_path_async(view->path, false); }), "done");
  EXPECT_EQ(focused(), L"f5");
  // Nothing changed on disk, so the item has to return at the same index as well as under the same
  // name.
  EXPECT_EQ(view->focus_index, at);
}

// F5 lists the shown folder again: not its parent, and with the focused item kept.
TEST_F(filelist_navigation, f5_lists_the_shown_folder_again_keeping_the_focused_item) {
  make_dir(L"a");
  for (int i = 0; i < 4; ++i) make_file(L"a\\f" + std::to_wstring(i));
  ASSERT_EQ(show(full(L"a")), "done");
  {
    lock_t hold(view->lock);
    view->select_item(index_of(L"f2"), false, false, false);
  }
  // Made after the listing was loaded, so its arrival in the view shows that F5 has listed the
  // folder again. Without it there would be nothing to wait for.
  make_file(L"a\\g");
  ::SendMessageW(view->hwnd(), WM_KEYDOWN, VK_F5, 0);
  ASSERT_TRUE(run_until([this] { return index_of(L"g") >= 0; }));
  EXPECT_EQ(std::wstring(view->path.path.c_str()), text_of(full(L"a")));
  EXPECT_EQ(focused(), L"f2");
}

TEST_F(filelist_navigation, a_folder_whose_parent_cannot_be_made_fails_and_the_old_listing_stays) {
  make_dir(L"a");
  make_file(L"a\\f1");
  ASSERT_EQ(show(full(L"a\\f1")), "done");
  // Filled in by hand, because made() expects make_path to succeed and would record a failure.
  path_t lost;  // an item below a root that no namespace has
  lost.path.assign(L"No such root\\x");
  lost.disp_name.assign(L"x");

  EXPECT_EQ(run_op([this, lost] { view->set_path_async(lost, false); }), "failed");
  // Path, items and focus are checked separately, since a failed navigation must leave all three
  // untouched and not just the list.
  EXPECT_EQ(std::wstring(view->path.path.c_str()), text_of(full(L"a")));
  EXPECT_EQ(names(), std::vector<std::wstring>{L"f1"});
  EXPECT_EQ(focused(), L"f1");
}

TEST_F(filelist_navigation, a_navigation_overtaken_by_a_newer_one_installs_nothing) {
  make_dir(L"a");
  make_file(L"a\\in_a");
  make_dir(L"b");
  make_file(L"b\\in_b");
  path_t a = made(full(L"a")), b = made(full(L"b"));
  // Started without waiting, so the second navigation begins while this one may still be under
  // way. Both are operations of the same kind in the same window, which is what lets the newer one
  // cancel the older.
  op_result_t first = start_op([this, a] { view->set_path_async(a, false); });
  op_result_t second = start_op([this, b] { view->set_path_async(b, false); });
  // Waits for both outcomes, not just the second. Otherwise the first could still be running when
  // the listing is checked, and a late install would be missed.
  ASSERT_TRUE(run_until([&] { return *first != "running" && *second != "running"; }));
  EXPECT_EQ(*first, "cancelled");
  EXPECT_EQ(*second, "done");
  EXPECT_EQ(std::wstring(view->path.path.c_str()), std::wstring(b.path.c_str()));
  EXPECT_EQ(names(), std::vector<std::wstring>{L"in_b"});
}

TEST_F(filelist_navigation, the_viewer_selects_one_item_alone_by_index) {
  make_dir(L"a");
  for (const wchar_t* n : {L"x0", L"x1", L"x2"}) make_file(std::wstring(L"a\\") + n);
  ASSERT_EQ(show(full(L"a\\x0")), "done");
  // Showing a\x0 has already selected x0, so the check below also proves that the old selection is
  // dropped. Sorting first makes index 2 mean x2.
  order_by_name();
  ::SendMessageW(view->hwnd(), view_t::select_item_message, 2, 0);
  EXPECT_EQ(selected(), std::vector<std::wstring>{L"x2"});
  EXPECT_EQ(view->focus_index, 2);
}


// A main window that records what it is asked to open and show, and makes its clones.
class opener_host_t : public filelist_host_t {
 public:
  // The log is borrowed and handed on to the clone, so one list keeps the order of calls across
  // both windows.
  opener_host_t(int id, std::vector<std::string>* log) : id_(id), log_(log) {}
  int get_id() const override { return id_; }
  void open_path_async(const path_t& p) override {
    const std::wstring text = p.path.c_str();
    // g_fiber is null outside a fiber, so it is tested before its mask is read. The mask has one
    // bit per window id: window 3 is marked when bit 3, value 8, is set. The log entry also
    // records g_wid, the window the code is running as.
    const fiber_t* fiber = g_fiber;
    const bool marked = fiber && (fiber->window_mask & (1u << id_));
    log_->push_back("w" + std::to_string(id_) + " opens " + std::string(text.begin(), text.end()) + " as w" +
                    std::to_string(g_wid) + (marked ? " marked" : ""));
  }
  // The attempt is logged before can_clone is tested, so a refused clone still leaves its trace.
  // The new host always has id 3 and stays owned by this one through made; the caller gets a
  // borrowed pointer, and a further clone would destroy the earlier one.
  pane_host_t* clone() override {
    log_->push_back("w" + std::to_string(id_) + " clones");
    if (!can_clone) return nullptr;
    made = std::make_unique<opener_host_t>(3, log_);
    return made.get();
  }
  void show_window() override { log_->push_back("w" + std::to_string(id_) + " shows"); }

  bool can_clone = true;
  std::unique_ptr<opener_host_t> made;

 private:
  int id_;
  std::vector<std::string>* log_;
};

TEST_F(filelist_navigation, an_item_opens_in_its_window_and_with_ctrl_in_a_clone_that_is_then_shown) {
  make_dir(L"a");
  make_file(L"a\\f0");
  make_file(L"a\\f1");
  ASSERT_EQ(show(full(L"a")), "done");
  order_by_name();
  // Narrows character by character, the same way open_path_async does, so both sides of the
  // comparison are built alike.
  auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
  const std::string f0 = narrow(text_of(full(L"a\\f0"))), f1 = narrow(text_of(full(L"a\\f1")));
  std::vector<std::string> log;
  opener_host_t own(0, &log);
  // The replacement host is a local that dies with this function, so the real one must be put back
  // before the test ends. The checks in between are EXPECT, which do not return early, so the line
  // that restores it is reached.
  pane_host_t* const saved_mw = view->mw;
  view->mw = &own;
  const std::vector<item_t*> before = view->items;

  EXPECT_EQ(run_op([this] { view->open_item_async(1); }), "done");
  EXPECT_EQ(log, std::vector<std::string>{"w0 opens " + f1 + " as w0 marked"});

  log.clear();
  // The extra entry is written after the call returns. It shows that the switch to window 3 lasted
  // only for the opening and that the operation is window 0 again afterwards.
  EXPECT_EQ(run_op([this, &log] {
              view->open_item_in_new_window_async(0);
              log.push_back("back as w" + std::to_string(g_wid));
            }),
            "done");
  EXPECT_EQ(log, (std::vector<std::string>{"w0 clones", "w3 opens " + f0 + " as w3 marked", "w3 shows", "back as w0"}));

  log.clear();
  own.can_clone = false;
  EXPECT_EQ(run_op([this] { view->open_item_in_new_window_async(0); }), "failed");
  // The log ends at the attempt: no path is opened and no window shown, not even in the window the
  // item came from.
  EXPECT_EQ(log, std::vector<std::string>{"w0 clones"}) << "nothing opened without a new window";
  view->mw = saved_mw;
  EXPECT_EQ(view->items, before) << "the view's own window keeps its listing";
}

// ---- Shell changes

TEST_F(filelist_navigation, shell_creates_deletes_and_renames_are_merged_in_place) {
  shell_links_t links;
  make_dir(L"a");
  for (const wchar_t* n : {L"x0", L"x1", L"x2"}) make_file(std::wstring(L"a\\") + n);
  ASSERT_EQ(show(full(L"a")), "done");
  order_by_name();

  // The file is created while the arguments are evaluated, so it exists by the time the event is
  // sent.
  notify_paths(SHCNE_CREATE, make_file(L"a\\new"));
  ASSERT_TRUE(run_until([this] { return names().size() == 4; }));
  // New items go to the end and are not sorted in: "new" would come before x0 by name, yet it
  // takes position 3.
  EXPECT_EQ(names().back(), L"new");
  EXPECT_EQ(view->items.back()->list_pos, 3);

  // A name already listed adds nothing; the second create shows that the first was handled.
  notify_paths(SHCNE_CREATE, full(L"a\\x1"));
  notify_paths(SHCNE_CREATE, make_file(L"a\\newer"));
  ASSERT_TRUE(run_until([this] { return index_of(L"newer") >= 0; }));
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"x0", L"x1", L"x2", L"new", L"newer"}));

  ASSERT_TRUE(::MoveFileW(full(L"a\\x1").c_str(), full(L"a\\y1").c_str()));
  notify_paths(SHCNE_RENAMEITEM, full(L"a\\x1"), full(L"a\\y1"));
  ASSERT_TRUE(run_until([this] { return index_of(L"y1") >= 0; }));
  // A rename keeps the place of the item. By name y1 belongs after x2, but it stays at index 1
  // where x1 was.
  EXPECT_EQ(index_of(L"y1"), 1);
  EXPECT_EQ(view->items[1]->list_pos, 1);
  EXPECT_EQ(std::wstring(view->items[1]->path.path.c_str()), text_of(full(L"a\\y1")));

  ASSERT_TRUE(::DeleteFileW(full(L"a\\x0").c_str()));
  notify_paths(SHCNE_DELETE, full(L"a\\x0"));
  ASSERT_TRUE(run_until([this] { return index_of(L"x0") < 0; }));
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"y1", L"x2", L"new", L"newer"}));
  // Removing index 0 moves the rest up by one, so y1 goes from position 1 to 0 and list_pos again
  // equals the index throughout.
  for (size_t i = 0; i < view->items.size(); ++i) EXPECT_EQ(view->items[i]->list_pos, static_cast<int>(i));
}

TEST_F(filelist_navigation, a_rename_of_the_shown_folders_ancestor_rewrites_every_item_and_keeps_the_listing) {
  shell_links_t links;
  make_dir(L"a\\sub");
  make_file(L"a\\sub\\f1");
  make_file(L"a\\sub\\f2");
  ASSERT_EQ(show(full(L"a\\sub")), "done");
  // Copies the item pointers, so the comparison after the rename tells items that were rewritten
  // from items that were listed again.
  std::vector<item_t*> before = view->items;

  ASSERT_TRUE(::MoveFileW(full(L"a").c_str(), full(L"moved").c_str()));
  notify_paths(SHCNE_RENAMEFOLDER, full(L"a"), full(L"moved"));
  // Worked out after the move, because the path is made from a folder that has to exist under its
  // new name.
  const std::wstring folder = text_of(full(L"moved\\sub"));
  ASSERT_TRUE(run_until([&] { return folder == view->path.path.c_str(); }));
  EXPECT_EQ(view->items, before) << "the same items, not a new listing";
  for (item_t* item : view->items) {
    const std::wstring name = item->path.disp_name.c_str();
    EXPECT_EQ(std::wstring(item->path.path.c_str()), folder + L"\\" + name);
    // Checked before get_fs_path is called on the item, so it shows the state the rename left
    // behind and not one that this test's own call produced.
    EXPECT_EQ(item->path.fs_path_done, 0);
    EXPECT_EQ(std::wstring(item->path.get_fs_path()), full(L"moved\\sub\\" + name)) << "the new identifier list";
  }
}

TEST_F(filelist_navigation, an_update_dir_event_refreshes_only_without_an_item) {
  make_dir(L"a");
  make_file(L"a\\x0");
  ASSERT_EQ(show(full(L"a")), "done");
  make_file(L"a\\quiet");  // made without a notification
  // The event names the shown folder itself and is still ignored. The view is called directly here
  // and checked without waiting, so both halves of the test rely on on_shell_change finishing its
  // work before it returns.
  path_t folder = made(full(L"a"));
  change_notify_t::cn_event_t ev;
  change_notify_t::make_event(ev, SHCNE_UPDATEDIR, folder.idl.get(), nullptr);
  view->on_shell_change(&ev);
  change_notify_t::free_event(ev);
  EXPECT_EQ(names(), std::vector<std::wstring>{L"x0"});

  // With no item in the event the folder is listed again, and the merge appends "quiet" after x0.
  change_notify_t::make_event(ev, SHCNE_UPDATEDIR, nullptr, nullptr);
  view->on_shell_change(&ev);
  change_notify_t::free_event(ev);
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"x0", L"quiet"}));
}

// ---- The removal rule, as each caller applies it

TEST_F(filelist_navigation, removing_an_item_moves_focus_counters_positions_and_the_span_by_one_rule) {
  enum caller_t { shell_delete, refresh, saved_search, playlist };
  struct row_t {
    caller_t caller;
    int focus;     // before the removal of item 1 of x0, x1, x2
    int expected;  // after it
  };
  // Focus before the removed item stays and focus on it becomes -1 for all callers. They differ
  // when the focus lies after it: a shell delete and a refresh clear it, so 2 becomes -1, while
  // saved searches and playlists let it follow its item, so 2 becomes 1.
  const row_t rows[] = {
      {shell_delete, 0, 0}, {shell_delete, 1, -1}, {shell_delete, 2, -1},
      {refresh, 0, 0},      {refresh, 1, -1},      {refresh, 2, -1},
      {saved_search, 0, 0}, {saved_search, 1, -1}, {saved_search, 2, 1},
      {playlist, 0, 0},     {playlist, 1, -1},     {playlist, 2, 1},
  };
  make_dir(L"a");
  test_tree_t tree;
  filesys_t* fs = tree.fs;
  std::vector<std::wstring> saved_queries;
  {
    lock_t hold(fs->cs);
    // One caller below replaces the saved searches with made-up names, so the real list is kept
    // and put back at the end.
    saved_queries = fs->ev_items;
  }
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << "caller " << row.caller << ", focus " << row.focus);
    // A playlist node of three children, or a folder of three files.
    pl_item_t* node = nullptr;
    if (row.caller == playlist) {
      node = add_folder(tree.root, L"P");
      for (const wchar_t* n : {L"x0", L"x1", L"x2"}) add_folder(node, n);
      path_t shown;
      {
        lock_t hold(fs->cs);
        ASSERT_TRUE(fs->make_path_from_pl_item(shown, node));
      }
      ASSERT_EQ(run_op([this, shown] { view->set_path_async(shown, false); }), "done");
    } else {
      // Made again for each file row, because the row before deleted all three.
      for (const wchar_t* n : {L"x0", L"x1", L"x2"}) make_file(std::wstring(L"a\\") + n);
      ASSERT_EQ(show(full(L"a")), "done");
    }
    order_by_name();
    {
      lock_t hold(view->lock);
      view->select_item(2, false, false, false);  // a span of one item, which stays
      // Written over what select_item set, so that focus and selection vary independently: the
      // span stays on item 2 whatever the row's focus is.
      view->focus_index = row.focus;
      // Item 1 carries one flag and item 2 the other, with each counter at 1 to match. Removing
      // item 1 must lower info_count to 0 and leave fast_info_count at 1, which shows that a
      // counter drops only for an item that was counted in it.
      view->items[1]->info_done = 1;
      view->items[2]->fast_info_done = 1;
      view->info_count = 1;
      view->fast_info_count = 1;
    }
    if (row.caller == playlist) {
      {
        lock_t hold(fs->cs);
        // Taken out by hand: the child leaves the list, loses its parent and gives up the
        // reference the list held.
        pl_item_t* gone = node->children[1];
        node->children.erase(node->children.begin() + 1);
        gone->parent = nullptr;
        gone->release();
        // The view compares this counter to decide whether there is anything to merge; without the
        // step the removal would go unseen.
        ++node->change_count;
      }
      view->on_update_playlist();
    } else if (row.caller == shell_delete) {
      ASSERT_TRUE(::DeleteFileW(full(L"a\\x1").c_str()));
      change_notify_t::cn_event_t ev;
      // No path can be made from x1 any more, so x0 supplies the identifier list and path1 is then
      // overwritten with the name of the deleted file.
      path_t gone = made(full(L"a\\x0"));  // any item of the folder; path1 names the deleted one
      change_notify_t::make_event(ev, SHCNE_DELETE, gone.idl.get(), nullptr);
      wcscpy_s(ev.path1, full(L"a\\x1").c_str());
      view->on_shell_change(&ev);
      change_notify_t::free_event(ev);
    } else if (row.caller == refresh) {
      ASSERT_TRUE(::DeleteFileW(full(L"a\\x1").c_str()));
      view->on_update_dir();
    } else {
      ASSERT_TRUE(::DeleteFileW(full(L"a\\x1").c_str()));
      {
        lock_t hold(fs->cs);
        // The list holds the two names that should remain, so the merge finds x1 gone. Setting
        // kind to 1 makes the shown folder pass for the root of saved searches during the call,
        // and it is set back to 0 straight after.
        fs->ev_items = {L"x0", L"x2"};
      }
      view->path.kind = 1;
      view->on_update_ev_items();
      view->path.kind = 0;
    }
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"x0", L"x2"}));
    EXPECT_EQ(view->focus_index, row.expected);
    EXPECT_EQ(view->info_count, 0);
    EXPECT_EQ(view->fast_info_count, 1);
    EXPECT_EQ(view->items[1]->list_pos, 1);
    // The selected item x2 moved from index 2 to 1, and both ends of the span move with it.
    EXPECT_EQ(view->select_first, 1) << "the span still holds the selected item";
    EXPECT_EQ(view->select_last, 1);
    // Playlist rows made no files, so there is nothing to delete. The other rows empty the folder
    // for the next one.
    if (row.caller == playlist) continue;
    ASSERT_TRUE(::DeleteFileW(full(L"a\\x0").c_str()));
    ASSERT_TRUE(::DeleteFileW(full(L"a\\x2").c_str()));
  }
  run.reset();  // the view lets go of the nodes before the tree goes
  lock_t hold(fs->cs);
  fs->ev_items = saved_queries;
}

TEST_F(filelist_navigation, removing_the_only_item_of_the_span_clears_the_span) {
  make_dir(L"a");
  for (const wchar_t* n : {L"x0", L"x1", L"x2"}) make_file(std::wstring(L"a\\") + n);
  ASSERT_EQ(show(full(L"a\\x1")), "done");
  order_by_name();
  {
    lock_t hold(view->lock);
    // Selected again after sorting, since the index that was set when the folder was shown may now
    // belong to another item. The span is then exactly index 1, the item about to go.
    view->select_item(1, false, false, false);
  }
  ASSERT_TRUE(::DeleteFileW(full(L"a\\x1").c_str()));
  view->on_update_dir();
  EXPECT_EQ(view->select_first, -1);
  EXPECT_EQ(view->select_last, -1);
  EXPECT_EQ(view->focus_index, -1);
}

// ---- A shown playlist node

TEST_F(filelist_navigation, a_shown_playlist_node_merges_its_childrens_changes_and_ignores_an_unchanged_counter) {
  // Needed here because the edits below go through the file system's own functions and reach the
  // view by the installed links; only the last step calls the view directly.
  shell_links_t links;
  test_tree_t tree;
  filesys_t* fs = tree.fs;
  pl_item_t* node = add_folder(tree.root, L"P");
  pl_item_t* c0 = add_folder(node, L"c0");
  pl_item_t* c1 = add_folder(node, L"c1");
  pl_item_t* c2 = add_folder(node, L"c2");
  path_t shown;
  {
    lock_t hold(fs->cs);
    ASSERT_TRUE(fs->make_path_from_pl_item(shown, node));
  }
  ASSERT_EQ(run_op([this, shown] { view->set_path_async(shown, false); }), "done");
  ASSERT_EQ(names(), (std::vector<std::wstring>{L"c0", L"c1", L"c2"}));
  {
    lock_t hold(view->lock);
    view->select_item(2, false, false, false);
  }
  // The pointer is kept to show that this item survives the changes around it, first at index 2
  // and then at index 1.
  item_t* const kept = view->items[2];

  // A removal before the focused item keeps the focus on that item.
  ASSERT_TRUE(fs->delete_pl_items(&c0, 1));
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"c1", L"c2"}));
  EXPECT_EQ(focused(), L"c2");

  // A changed child is a new item in the old one's place; an unchanged one stays the same item.
  item_t* const renamed_before = view->items[0];
  fs->rename_pl_item(c1, L"renamed");
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"renamed", L"c2"}));
  EXPECT_NE(view->items[0], renamed_before);
  EXPECT_EQ(view->items[0]->list_pos, 0);
  EXPECT_EQ(view->items[1], kept);

  // A new child is appended, whatever its place among the children.
  pl_item_t* added = new pl_item_t();
  added->name.assign(L"n1");
  fs->insert_pl_items(c2, &added, 1);
  added->release();  // the tree and the command hold their own
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"renamed", L"c2", L"n1"}));
  EXPECT_EQ(view->items[2]->list_pos, 2);

  // A child taken out without counting the change is not seen.
  {
    // The same removal by hand as in the test of the removal rule, but change_count is left alone,
    // so the view sees no difference and goes on listing c2.
    lock_t hold(fs->cs);
    node->children.erase(std::find(node->children.begin(), node->children.end(), c2));
    c2->parent = nullptr;
    c2->release();
  }
  view->on_update_playlist();
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"renamed", L"c2", L"n1"}));

  run.reset();  // the view lets go of the nodes before the tree goes
  lock_t hold(fs->cs);
  // The delete, rename and insert above left commands in the undo list. They are freed by hand and
  // the position returns to 0 to match the empty list.
  for (filesys_t::pl_cmd_t* c : fs->undo_list) delete c;
  fs->undo_list.clear();
  fs->undo_pos = 0;
}

// ---- Saved searches at the "<Everything>" root

TEST_F(filelist_navigation, adding_a_saved_search_appends_it_and_removing_drops_it) {
  shell_links_t links;
  filesys_t* fs = filesys_t::inst();
  path_t root;
  ASSERT_TRUE(fs->make_path(root, L"<Everything>"));
  ASSERT_EQ(run_op([this, root] { view->set_path_async(root, false); }), "done");
  ASSERT_EQ(view->path.kind, 1);
  // Saved searches may exist already, so the checks count from the current size and do not assume
  // an empty root.
  const size_t before = view->items.size();
  const std::wstring query(600, L'q');  // longer than any fixed text buffer
  fs->add_ev_item(query.c_str());
  ASSERT_EQ(view->items.size(), before + 1);
  EXPECT_EQ(std::wstring(view->items.back()->path.path.c_str()), L"<Everything>\\" + query);
  EXPECT_EQ(view->items.back()->list_pos, static_cast<int>(before));
  fs->remove_ev_item(query.c_str());
  EXPECT_EQ(view->items.size(), before);
}

// ---- Where a stored path lies after a rename

TEST_F(filelist_navigation, rename_path_filesystem_gives_the_renamed_level_or_minus_one) {
  make_dir(L"r\\s\\t");
  make_dir(L"r\\st\\u");
  struct row_t {
    const wchar_t* stored;  // below the sandbox
    const wchar_t* from;    // renamed on disk, "" for an empty text
    const wchar_t* to;
    int from_end;  // expected: components - 1 - this, or -1 when untouched
    const wchar_t* after;  // the stored path after the rename
  };
  // from_end counts levels up from the end of the stored path. For r\s\t with r\s renamed, the
  // renamed level is one above the last, so with n components the result is n - 2. Where -1 is
  // expected, nothing is moved on disk and the out path is not looked at.
  const row_t rows[] = {
      {L"r\\s\\t", L"", L"r\\s\\t2", -1, nullptr},
      {L"r\\s\\t", L"r\\s\\t", L"", -1, nullptr},
      {L"r\\st\\u", L"r\\s", L"r\\s2", -1, nullptr},  // "st" only begins like "s"
      {L"r\\s\\t", L"r\\s\\t", L"r\\s\\t2", 0, L"r\\s\\t2"},
      {L"r\\s\\t", L"r\\s", L"r\\s2", 1, L"r\\s2\\t"},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << std::string(row.from, row.from + wcslen(row.from)) << " -> "
                                    << std::string(row.to, row.to + wcslen(row.to)));
    path_t stored = made(full(row.stored));
    // Counted at run time, because the number of levels above the sandbox depends on the machine.
    const int n = static_cast<int>(filesys_t::parse_path(stored.path.c_str()).size());
    // An empty text stays empty; passing it through full() would turn it into the sandbox folder
    // with a trailing backslash.
    const std::wstring from = row.from[0] ? full(row.from) : L"", to = row.to[0] ? full(row.to) : L"";
    const bool moves = row.from_end >= 0;
    if (moves) ASSERT_TRUE(::MoveFileW(from.c_str(), to.c_str()));
    path_t out;
    const int depth = view_t::rename_path_filesystem(&out, &stored, from.c_str(), to.c_str());
    if (!moves) {
      EXPECT_EQ(depth, -1);
      continue;
    }
    EXPECT_EQ(depth, n - 1 - row.from_end);
    EXPECT_EQ(std::wstring(out.path.c_str()), text_of(full(row.after)));
    EXPECT_EQ(std::wstring(out.get_fs_path()), full(row.after));
    EXPECT_EQ(std::wstring(out.disp_name.c_str()), filesys_t::get_filename(full(row.after).c_str()));
    // Moved back so that the next row finds the tree it names.
    ASSERT_TRUE(::MoveFileW(to.c_str(), from.c_str()));
  }
}

TEST_F(filelist_navigation, rename_path_filesystem_moves_archive_members_and_replaces_a_search_hit_whole) {
  archive_run_t archives("filelist_rename");
  filesys_t* fs = archives.fs;
  const std::wstring dir = archives.dir;  // with a trailing backslash
  ::CreateDirectoryW((dir + L"r").c_str(), nullptr);
  write_file_bytes(dir + L"r\\arc.tarc", tiny_archive({{"d/m.txt", "m"}}));
  ::CreateDirectoryW((dir + L"r\\hits").c_str(), nullptr);
  write_file_bytes(dir + L"r\\hits\\hit.txt", "h");
  write_file_bytes(dir + L"r\\hits\\inner.txt", "i");
  auto make = [fs](const std::wstring& text) {
    path_t p;
    EXPECT_TRUE(fs->make_path(p, text.c_str())) << std::string(text.begin(), text.end());
    return p;
  };
  // What an item list names. The lists also carry each item's times, and making the expected path
  // reads the archive, which moves its access time: the bytes may differ where the item is the same.
  auto named = [](const ITEMIDLIST* list) {
    wchar_t text[MAX_PATH] = {};
    return list && ::SHGetPathFromIDListW(list, text) ? std::wstring(text) : std::wstring();
  };
  struct row_t {
    std::wstring stored;  // made before the rename
    std::wstring from, to;
    int from_end;          // the renamed level, counted from the stored path itself
    std::wstring after;    // the stored path's text after the rename
    std::wstring made_as;  // the text that makes the same item anew
  };
  // A search hit is one component in angle brackets, with the whole file-system path inside it.
  // Renaming the hit itself is therefore the last level, from_end 0, and renaming a hit folder
  // that holds inner.txt is from_end 1. For the archive member, r lies three levels above m.txt.
  const std::wstring hit = L"<Everything>\\q\\<" + dir + L"r\\hits\\hit.txt>";
  const row_t rows[] = {
      {dir + L"r\\arc.tarc\\d\\m.txt", dir + L"r", dir + L"r2", 3, L"", dir + L"r2\\arc.tarc\\d\\m.txt"},
      {hit, dir + L"r\\hits\\hit.txt", dir + L"r\\hits\\hit2.txt", 0,
       L"<Everything>\\q\\<" + dir + L"r\\hits\\hit2.txt>", L""},
      {L"<Everything>\\q\\<" + dir + L"r\\hits>\\inner.txt", dir + L"r\\hits", dir + L"r\\found", 1,
       L"<Everything>\\q\\<" + dir + L"r\\found>\\inner.txt", L""},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(std::string(row.stored.begin(), row.stored.end()));
    path_t stored = make(row.stored);
    const int n = static_cast<int>(filesys_t::parse_path(stored.path.c_str()).size());
    ASSERT_TRUE(::MoveFileW(row.from.c_str(), row.to.c_str()));
    path_t out;
    const int depth = view_t::rename_path_filesystem(&out, &stored, row.from.c_str(), row.to.c_str());
    // Moved back before any check can end the test, so the folders have their old names again
    // whatever the result.
    ASSERT_TRUE(::MoveFileW(row.to.c_str(), row.from.c_str()));
    EXPECT_EQ(depth, n - 1 - row.from_end);
    if (row.made_as.empty()) {
      EXPECT_EQ(std::wstring(out.path.c_str()), row.after);
      EXPECT_EQ(out.kind, stored.kind);
      EXPECT_EQ(std::wstring(out.get_fs_path()), filesys_t::expand_everything_path(row.after.c_str()));
      continue;
    }
    // Inside the archive: the archive file's new list, not extended by the members.
    ASSERT_TRUE(::MoveFileW(row.from.c_str(), row.to.c_str()));
    // The expected path can be made only while the archive lies under r2, hence the second move.
    // Both lists are also turned into text before the folder is moved back.
    path_t expected = make(row.made_as);
    const std::wstring out_item = named(out.idl.get()), expected_item = named(expected.idl.get());
    ASSERT_TRUE(::MoveFileW(row.to.c_str(), row.from.c_str()));
    EXPECT_EQ(std::wstring(out.path.c_str()), std::wstring(expected.path.c_str()));
    EXPECT_EQ(out.container_len, expected.container_len);
    // The name r2 is one character longer than r, so keeping the value from the stored path would
    // be wrong.
    EXPECT_NE(out.container_len, stored.container_len);
    EXPECT_EQ(out_item, expected_item);
    EXPECT_EQ(out_item, dir + L"r2\\arc.tarc");
    // A member inside the archive has no file of its own, so its real path is that of the archive.
    EXPECT_EQ(fs->get_real_path(&out), dir + L"r2\\arc.tarc");
  }
}

}  // namespace
}  // namespace g_t::test
