// The file-list view over a temporary folder: the slow second click that renames, the name editor, what
// it commits and what cancels it, playlist renames, shortcuts of saved searches, the clipboard and the
// delete routes, and the keys of undo and redo.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/async/message_hook.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/filesys/playlist_support.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/japanese_names.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"
#include "tests/ui/dnd_support.h"

namespace g_t::test {
namespace {

using view_t = filelist_view_t;

// Stands in for the system's double-click time. The rename waits one and a half times this value,
// here 1500000 ms or 25 minutes, so a timer armed by a test's clicks cannot fire on its own while
// the test pumps messages.
UINT WINAPI never_soon() { return 1000000; }

// True for folders as well as files. Any failure to read the attributes counts as "not there".
bool exists(const std::wstring& file) { return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A playlist folder without a target, appended to the test's root with its unique name.
pl_item_t* add_virtual_folder(test_tree_t& tree, const wchar_t* name) {
  pl_item_t* folder = new pl_item_t();
  folder->name.assign(name);
  {
    // The name is set before the node becomes reachable through the tree. The lock covers only the
    // linking and is let go again before the unique path name is worked out.
    lock_t hold(tree.fs->cs);
    tree.root->add_child(folder);
  }
  filesys_t::update_pl_item_unique_path_name(folder);
  return folder;
}

// Gives each test a fresh sandbox folder and a real view inside a host frame. A typical test calls
// show() to fill and list a folder, report_mode() so that points can be computed, focus_view() and
// then edit(). The helpers drive the view with sent messages and write its fields directly, so
// their effects are visible as soon as they return, apart from the focus changes, which are pumped
// for.
class filelist_edit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The clipboard and drag-and-drop calls of OLE work only on a thread that has run
    // OleInitialize, so COM and OLE are set up once here, before any test of the suite.
    init_com();
    ::OleInitialize(nullptr);
    use_test_scheduler();
  }

  void SetUp() override {
    box = std::make_unique<sandbox_t>("filelist_edit");
    base = box->dir();
    if (base.rfind(L"\\\\?\\", 0) == 0) base = base.substr(4);
    while (!base.empty() && base.back() == L'\\') base.pop_back();
    run = std::make_unique<filelist_run_t>();
    view = run->view();
    // Keeps click tests free of a rename opening by itself. The delay test replaces this function
    // with its own.
    view->double_click_time = never_soon;
  }
  void TearDown() override {
    // The view goes first, so it no longer shows a folder of the sandbox when the sandbox object
    // is destroyed.
    run.reset();
    box.reset();
  }

  // Shows `folder` holding `names` (a trailing backslash makes a folder), items in name order.
  void show(const std::wstring& folder, const std::vector<std::wstring>& names) {
    ::CreateDirectoryW(folder.c_str(), nullptr);
    // The files have to exist before the listing below starts. The folder itself may already be
    // there, in which case creating it simply fails without harm.
    make_items(folder, names);
    path_t p;
    // A failed ASSERT leaves only this helper, not the calling test, which is why several tests
    // check the index they get from index_of() before using it.
    ASSERT_TRUE(filesys_t::inst()->make_path(p, folder.c_str()));
    ASSERT_TRUE(run_async([this, p] { view->set_path_async(p, false); }));
    lock_t hold(view->lock);
    // Sorting by hand, ignoring case, makes indexes predictable whatever order the listing gave:
    // a.txt, b.txt and c.txt end up at 0, 1 and 2.
    std::sort(view->items.begin(), view->items.end(), [](item_t* a, item_t* b) {
      return _wcsicmp(a->path.disp_name.c_str(), b->path.disp_name.c_str()) < 0;
    });
  }
  // Report mode over 600 x 300; the name loader does not run here, so the names get a width by hand
  // (after the mode change, which measures them anew) and clicks can hit them.
  void report_mode() {
    view->set_mode(view_t::report_mode);
    run->place_view(600, 300);
    // on_item() aims 4 pixels past the start of the name, so a width of 60 leaves ample room for
    // the click to count as one on the name.
    for (item_t* it : view->items) it->name_width = 60;
  }
  // Compares the display name exactly, case included, and gives -1 when no item has it. Indexes
  // are looked up again after a change to the list, as they may have moved.
  int index_of(const std::wstring& name) const {
    for (size_t i = 0; i < view->items.size(); ++i)
      if (name == view->items[i]->path.disp_name.c_str()) return static_cast<int>(i);
    return -1;
  }
  // A child window can hold the keyboard focus only in the active window, so the frame is brought
  // to the front and activated before the view is focused. The short pump lets the resulting
  // messages run, and the assertion reports the windows involved if the desktop refused.
  void focus_view() {
    HWND frame = run->host.frame.get_handle();
    ::SetForegroundWindow(frame);
    ::SetActiveWindow(frame);
    ::SetFocus(view->hwnd());
    pump_for(20);
    ASSERT_EQ(::GetFocus(), view->hwnd()) << "active " << ::GetActiveWindow() << " frame " << frame
                                           << " visible " << ::IsWindowVisible(view->hwnd());
  }
  // A point on the name or the picture of item i in report mode.
  POINT on_item(int i, bool name) {
    // Works for an unscrolled list in report mode. The x comes from the first column, either 3
    // pixels in for the picture or past the picture for the name. The y is the middle of row i:
    // with rows 20 high, item 2 gives 2 * 20 + 10 = 50.
    RECT cell = {};
    run->pane->column_window->get_rect(0, &cell);
    return {cell.left + (name ? view->spacing + view->line_height + 4 : 3),
            i * view->get_item_height() + view->get_item_height() / 2};
  }
  // Sent messages are handled before this returns. The system makes double-click messages only out
  // of real input, so two calls in quick succession stay two single clicks.
  void click(POINT p) {
    ::SendMessageW(view->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageW(view->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  // There are two edit controls: icon mode has its own, while list and report mode share the
  // other. The answer therefore changes with the view's mode and must be asked for after
  // set_mode().
  HWND editor() const { return view->mode == view_t::icon_mode ? view->name_editor : view->name_editor_h_scroll; }
  // Starts editing item i and waits until the editor has the focus.
  void edit(int i) {
    // begin_edit_name() takes no argument and works on edit_index, so the index has to be set
    // first.
    view->edit_index = i;
    view->begin_edit_name();
    ASSERT_TRUE(view->editing);
    // The deferred focus message lies above the range that predicate loops take.
    for (int k = 0; k < 100 && ::GetFocus() != editor(); ++k) pump_messages(10);
    // The loop gives up after 100 rounds, so an editor that never gets the focus fails here
    // instead of hanging the test.
    ASSERT_EQ(::GetFocus(), editor());
  }
  // Writes the selection flags directly and leaves the focused item and the anchor as they were.
  // The indexes must be valid, as nothing checks them.
  void select_only(std::vector<int> which) {
    for (item_t* it : view->items) it->selected = 0;
    for (int i : which) view->items[i]->selected = 1;
  }
  // Builds the lParam of a key message: the low 16 bits hold the repeat count and bit 30 says the
  // key was already down. key('C', 2, true) therefore sends 0x40000002, a held key whose message
  // stands for two repeats.
  void key(WPARAM k, int repeat, bool was_down) {
    ::SendMessageW(view->hwnd(), WM_KEYDOWN, k, repeat | (was_down ? (1 << 30) : 0));
  }

  std::unique_ptr<sandbox_t> box;
  std::wstring base;
  std::unique_ptr<filelist_run_t> run;
  // Borrowed from run, so it is valid only until TearDown resets run.
  view_t* view = nullptr;
};

// ---- The slow second click

TEST_F(filelist_edit, only_a_slow_second_click_on_the_focused_name_arms_the_rename) {
  show(base + L"\\f", {L"photo.jpg", L"b.txt"});
  report_mode();
  const int photo = index_of(L"photo.jpg");
  ASSERT_GE(photo, 0);
  // The flags describe one gesture: whether the view has the focus beforehand, whether Ctrl is
  // held, whether a second press follows, whether that press arrives as a double-click message,
  // and whether it lands on the name. The last column is whether a rename timer must be pending
  // afterwards.
  const struct {
    const char* what;
    bool focused_view, ctrl, twice, double_click, on_name;
    bool armed;
  } cases[] = {
      {"a slow second click", true, false, true, false, true, true},
      {"a single click", true, false, false, false, true, false},
      {"a double click", true, false, true, true, true, false},
      {"on the picture", true, false, true, false, false, false},
      {"with Ctrl", true, true, true, false, true, false},
      {"the first click into an unfocused view", false, false, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::KillTimer(view->hwnd(), view_t::rename_timer_id);
    // The item is already selected and focused before the first press, so what differs between the
    // cases is the gesture alone.
    select_only({photo});
    view->focus_index = view->anchor_index = photo;
    // Into an unfocused view, as if an earlier click had made it the candidate.
    view->edit_index = c.focused_view ? -1 : photo;
    if (c.focused_view)
      focus_view();
    else
      ::SetFocus(run->host.frame.get_handle());
    // Lives until the end of the pass, so the modifier state covers the second press as well as
    // the first.
    modifier_keys_t keys(false, c.ctrl, false);
    const POINT p = on_item(photo, c.on_name);
    click(p);
    // A real double click reaches a window as down, up, double-click, up. The double-click message
    // replaces the second button-down, so exactly one of the two is sent.
    if (c.twice) {
      if (c.double_click) ::SendMessageW(view->hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      if (!c.double_click) ::SendMessageW(view->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      ::SendMessageW(view->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // KillTimer succeeds only if the timer existed, so a single call tells whether the rename was
    // armed and also disarms it.
    EXPECT_EQ(::KillTimer(view->hwnd(), view_t::rename_timer_id) != 0, c.armed);
    EXPECT_FALSE(view->editing);
  }
  // The timer opens the editor.
  view->edit_index = photo;
  ::SendMessageW(view->hwnd(), WM_TIMER, view_t::rename_timer_id, 0);
  // The timer message was sent by hand, because the real delay is far longer than any test. The
  // editor opens within that call, so nothing needs pumping here.
  EXPECT_TRUE(view->editing);
  EXPECT_TRUE(::IsWindowVisible(view->name_editor_h_scroll));
  view->cancel_edit_name();
  EXPECT_FALSE(::IsWindowVisible(view->name_editor_h_scroll));
}

UINT WINAPI dbl_500() { return 500; }
UINT WINAPI dbl_333() { return 333; }

// The delay is computed in whole milliseconds and rounds down: 500 gives 750, while 333 gives 999
// / 2 = 499, not 500.
TEST_F(filelist_edit, the_rename_waits_one_and_a_half_double_click_times) {
  const struct {
    UINT(WINAPI* time)();
    UINT delay;
  } cases[] = {{dbl_500, 750}, {dbl_333, 499}};
  for (const auto& c : cases) {
    view->double_click_time = c.time;
    EXPECT_EQ(view->rename_delay(), c.delay);
  }
}

// ---- The editor

TEST_F(filelist_edit, the_editor_preselects_a_files_name_without_its_extension_and_a_folders_whole_name) {
  // The folder's name contains a dot on purpose. A file's selection stops before its extension, 5
  // characters for photo.jpg, but for a.b the dot belongs to the folder's name and all 3
  // characters are selected.
  show(base + L"\\f", {L"photo.jpg", L"a.b\\", L"noext"});
  const struct {
    const wchar_t* name;
    DWORD end;
  } cases[] = {{L"photo.jpg", 5}, {L"a.b", 3}, {L"noext", 5}};
  // Icon mode uses a different edit control from the other two modes, so the preselection has to
  // be shown for both controls.
  for (view_t::mode_t mode : {view_t::icon_mode, view_t::list_mode, view_t::report_mode}) {
    view->set_mode(mode);
    run->place_view(600, 300);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " " << std::string(c.name, c.name + wcslen(c.name)));
      const int i = index_of(c.name);
      ASSERT_GE(i, 0);
      view->edit_index = i;
      // Called directly rather than through edit(): text and selection are read by messages and do
      // not depend on the focus having arrived.
      view->begin_edit_name();
      wchar_t text[64] = {};
      ::GetWindowTextW(editor(), text, 64);
      EXPECT_STREQ(text, c.name);
      // The starting values match no expected result, so an editor that reported no selection
      // would fail the checks below.
      DWORD from = 1, to = 0;
      ::SendMessageW(editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
      EXPECT_EQ(from, 0u);
      EXPECT_EQ(to, c.end);
      view->cancel_edit_name();
    }
  }
}

// Ways an open editor may be told to finish. The next test uses them to commit; the one about
// cancelled editors sends two of them afterwards, to show that a closed editor no longer reacts.
enum class commit_t { enter, click_in_view, click_elsewhere, focus_loss };

TEST_F(filelist_edit, what_the_editor_commits_and_what_it_drops) {
  const std::wstring dir = base + L"\\r";
  show(dir, {L"f0.txt", L"f1.txt", L"f2.txt", L"f3.txt", L"f4.txt", L"f5.txt"});
  report_mode();
  // Outer blanks and tabs are trimmed, so "  g0.txt \t" becomes g0.txt, and line breaks inside are
  // dropped, so "g1\r\n.txt" becomes g1.txt. A name with a backslash or only blanks is discarded
  // and the file keeps its name. For F3.TXT the result is written as f3.txt because Windows finds
  // the file under either case.
  const struct {
    const wchar_t* file;
    const wchar_t* typed;
    commit_t commit;
    const wchar_t* result;  // the file's name afterwards
  } cases[] = {
      {L"f0.txt", L"  g0.txt \t", commit_t::enter, L"g0.txt"},
      {L"f1.txt", L"g1\r\n.txt", commit_t::click_in_view, L"g1.txt"},
      {L"f2.txt", L"g\\2.txt", commit_t::focus_loss, L"f2.txt"},
      {L"f3.txt", L"F3.TXT", commit_t::enter, L"f3.txt"},
      {L"f4.txt", L"g4.txt", commit_t::click_elsewhere, L"g4.txt"},
      {L"f5.txt", L"  ", commit_t::focus_loss, L"f5.txt"},
  };
  focus_view();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + wcslen(c.typed)));
    // Looked up anew in each pass, since the rename of the pass before may have changed the list.
    const int i = index_of(c.file);
    ASSERT_GE(i, 0);
    edit(i);
    ::SetWindowTextW(editor(), c.typed);
    ::SendMessageW(view->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 250));
    EXPECT_TRUE(view->editing) << "moving the mouse commits nothing";
    switch (c.commit) {
      case commit_t::enter:
        ::SendMessageW(editor(), WM_KEYDOWN, VK_RETURN, 1);
        break;
      case commit_t::click_in_view:
        ::SendMessageW(view->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 250));
        ::SendMessageW(view->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(300, 250));
        break;
      case commit_t::click_elsewhere: {
        // A click outside the view is not seen by the view's own window procedure. The message is
        // built by hand and passed to the message hooks, the route by which the editor learns of
        // it.
        MSG msg = {run->host.frame.get_handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0};
        message_hook_mgr_t::inst()->dispatch(&msg);
        break;
      }
      case commit_t::focus_loss:
        ::SetFocus(run->host.frame.get_handle());
        break;
    }
    EXPECT_FALSE(view->editing);
    EXPECT_TRUE(exists(dir + L"\\" + c.result));
    // Where the name is meant to stay, the old file must still exist, so its absence is checked
    // only after a real rename.
    if (std::wstring(c.result) != c.file) {
      EXPECT_FALSE(exists(dir + L"\\" + c.file));
    }
    // The passes leave the focus in different places, after a focus loss on the frame. The next
    // one has to start from the view.
    focus_view();
  }
  // A click inside the editor keeps it open.
  edit(index_of(L"f5.txt"));
  // Goes through the same hooks as the click elsewhere above. Only the target window differs, so
  // the editor must tell its own clicks from others.
  MSG inside = {editor(), WM_LBUTTONDOWN, MK_LBUTTON, 0};
  message_hook_mgr_t::inst()->dispatch(&inside);
  EXPECT_TRUE(view->editing);
  view->cancel_edit_name();
}

TEST_F(filelist_edit, an_open_editor_is_cancelled_when_a_new_listing_arrives_or_the_view_scrolls) {
  enum class change_t { other_folder, same_folder_again, scroll, merged_deletion };
  const struct {
    const char* what;
    change_t change;
    // What is sent to the editor after the change, Enter or a loss of focus. Either would commit
    // the typed name if the edit were still alive.
    commit_t commit;
    const wchar_t* deleted;  // the file a merge takes out of the list
  } cases[] = {
      {"another folder shown", change_t::other_folder, commit_t::enter, nullptr},
      {"the same folder listed again", change_t::same_folder_again, commit_t::focus_loss, nullptr},
      {"a scroll", change_t::scroll, commit_t::enter, nullptr},
      // A merge moves the later items up; the view scrolls back to its first shown one.
      {"a merge taking out the item before it", change_t::merged_deletion, commit_t::enter, L"a.txt"},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Numbered folders, d0 and o0, then d1 and o1, keep files of one pass from affecting the next.
    const std::wstring dir = base + L"\\d" + std::to_wstring(k), other = base + L"\\o" + std::to_wstring(k);
    ++k;
    const std::vector<std::wstring> names = {L"a.txt", L"b.txt", L"c.txt"};
    // None of these names occurs in the first folder, yet there is an item at the same index: a
    // late commit by index 1 would hit y.txt instead of b.txt, and the last loop would notice it
    // missing.
    const std::vector<std::wstring> other_names = {L"x.txt", L"y.txt", L"z.txt"};
    ::CreateDirectoryW(other.c_str(), nullptr);
    make_items(other, other_names);
    show(dir, names);
    report_mode();
    focus_view();
    edit(index_of(L"b.txt"));
    ::SetWindowTextW(editor(), L"renamed.txt");
    switch (c.change) {
      case change_t::other_folder:
      case change_t::same_folder_again: {
        path_t p;
        // Both cases go through the same listing call. Showing the same folder again must cancel
        // the edit too, although the path does not change.
        ASSERT_TRUE(filesys_t::inst()->make_path(p, (c.change == change_t::other_folder ? other : dir).c_str()));
        ASSERT_TRUE(run_async([this, p] { view->set_path_async(p, false); }));
        break;
      }
      case change_t::scroll:
        ::SendMessageW(run->pane->hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
        break;
      case change_t::merged_deletion:
        ASSERT_TRUE(::DeleteFileW((dir + L"\\" + c.deleted).c_str()));
        // Called directly so that the merge happens now, without waiting for a change notification
        // from the folder.
        view->on_update_dir();
        break;
    }
    EXPECT_FALSE(view->editing);
    EXPECT_FALSE(::IsWindowVisible(editor()));
    if (c.commit == commit_t::enter) {
      ::SendMessageW(editor(), WM_KEYDOWN, VK_RETURN, 1);
    } else {
      ::SetFocus(run->host.frame.get_handle());
    }
    // Gives any work the key or the focus change may have deferred a chance to run before the
    // files are checked.
    pump_for(20);
    EXPECT_FALSE(exists(dir + L"\\renamed.txt"));
    EXPECT_FALSE(exists(other + L"\\renamed.txt"));
    for (const std::wstring& name : names) {
      // A null `deleted` makes every name expected, and the short circuit keeps the null pointer
      // out of the comparison. With a.txt deleted, a.txt must be gone while b.txt and c.txt must
      // remain.
      EXPECT_EQ(exists(dir + L"\\" + name), !c.deleted || name != c.deleted) << std::string(name.begin(), name.end());
    }
    for (const std::wstring& name : other_names)
      EXPECT_TRUE(exists(other + L"\\" + name)) << std::string(name.begin(), name.end());
  }
}

TEST_F(filelist_edit, the_rename_candidate_stays_on_its_item_when_a_merge_takes_out_another) {
  // b.txt starts at index 1. Taking out a.txt should move the candidate to 0, taking out c.txt
  // should leave it at 1, and taking out b.txt itself should reset it to -1. The check goes by the
  // item's name, so an index left pointing at a neighbour is caught.
  const struct {
    const wchar_t* deleted;
    const wchar_t* candidate;  // afterwards; null: none
  } cases[] = {{L"a.txt", L"b.txt"}, {L"c.txt", L"b.txt"}, {L"b.txt", nullptr}};
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.deleted, c.deleted + wcslen(c.deleted)));
    const std::wstring dir = base + L"\\m" + std::to_wstring(k++);
    show(dir, {L"a.txt", L"b.txt", L"c.txt"});
    // Set directly, as if a click had already made the item the candidate, with no editor open.
    view->edit_index = index_of(L"b.txt");
    ASSERT_TRUE(::DeleteFileW((dir + L"\\" + c.deleted).c_str()));
    view->on_update_dir();
    ASSERT_EQ(view->items.size(), 2u);
    if (c.candidate) {
      ASSERT_GE(view->edit_index, 0);
      EXPECT_STREQ(view->items[static_cast<size_t>(view->edit_index)]->path.disp_name.c_str(), c.candidate);
    } else {
      EXPECT_EQ(view->edit_index, -1);
    }
  }
}

TEST_F(filelist_edit, a_virtual_playlist_folder_renames_undoably_but_not_to_angle_brackets_and_the_temporary_node_not_at_all) {
  test_tree_t tree;
  wid_scope_t scope(run->host.get_id());
  pl_item_t* folder = add_virtual_folder(tree, L"list a");
  tree.fs->attach_window();
  // The temporary node is kept per window under the window's id and is looked up after
  // attach_window().
  pl_item_t* temp = tree.root->temp[run->host.get_id()];
  ASSERT_NE(temp, nullptr);
  const std::wstring temp_name = temp->name.c_str();
  std::vector<item_t*> items;
  // The order fixes the indexes used below: 0 is the virtual folder and 1 the temporary node.
  for (pl_item_t* node : {folder, temp}) {
    item_t* item = make_item(L"");
    ASSERT_TRUE(tree.fs->make_path_from_pl_item(item->path, node));
    items.push_back(item);
  }
  run->list(items);
  focus_view();
  // Both items get the same edit and the same text, so only the kind of node explains why one is
  // renamed and the other is not.
  for (int i = 0; i < 2; ++i) {
    edit(i);
    ::SetWindowTextW(editor(), L"list b");
    ::SendMessageW(editor(), WM_KEYDOWN, VK_RETURN, 1);
  }
  EXPECT_STREQ(folder->name.c_str(), L"list b");
  EXPECT_STREQ(temp->name.c_str(), temp_name.c_str()) << "\"<Temporary>\" stays";
  // An angle bracket would open or close a bracketed part of the nodes' path texts.
  for (const wchar_t* typed : {L"list<c", L"list>c", L"<list c>"}) {
    edit(0);
    ::SetWindowTextW(editor(), typed);
    ::SendMessageW(editor(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_STREQ(folder->name.c_str(), L"list b") << typed;
  }
  // Japanese names, some of whose trail bytes in code page 932 look like '\', are names like any other.
  for (const auto& name : g_t::test::japanese_names) {
    edit(0);
    ::SetWindowTextW(editor(), name.stem);
    ::SendMessageW(editor(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_STREQ(folder->name.c_str(), name.stem) << name.what;
  }
  // Each accepted rename is one undo step. Undoing as many steps as there are Japanese names must
  // land on "list b", which also shows that the names with angle brackets recorded nothing. One
  // more step restores "list a".
  for (size_t i = 0; i < std::size(g_t::test::japanese_names); ++i) tree.fs->undo_pl();
  EXPECT_STREQ(folder->name.c_str(), L"list b");
  tree.fs->undo_pl();
  EXPECT_STREQ(folder->name.c_str(), L"list a");
  // The view lets go of items made from the tree's nodes while the tree still exists.
  run->list({});
  tree.fs->detach_window();
}

// ---- Saved-search shortcuts

TEST_F(filelist_edit, saved_search_shortcut_names_drop_what_a_file_name_cannot_hold) {
  // Characters forbidden in file names and control characters are removed first and outer blanks
  // trimmed, so "  a/b:c*d  " becomes abcd and " <q> " becomes q. When nothing is left the name
  // falls back to "everything". Inner blanks and Japanese text stay.
  const struct {
    const wchar_t* query;
    const wchar_t* name;
  } cases[] = {
      {L"q", L"q"},
      {L"  a/b:c*d  ", L"abcd"},
      {L"\\/:*?\"<>|", L"everything"},
      {L"\t\x01x y\x7f", L"x y"},
      {L"\x65e5\x672c \x8a9e", L"\x65e5\x672c \x8a9e"},
      {L" <q> ", L"q"},
  };
  for (const auto& c : cases) EXPECT_STREQ(view_t::ev_shortcut_name(c.query).c_str(), c.name);
}

TEST_F(filelist_edit, two_saved_searches_with_one_query_make_numbered_shortcuts_on_the_desktop) {
  // The process id keeps the names apart from shortcuts already on the desktop and from another
  // run of the tests.
  const std::wstring query = L"velkin edit q" + std::to_wstring(::GetCurrentProcessId());
  path_t desktop;
  ASSERT_TRUE(filesys_t::inst()->make_path(desktop, L""));
  const std::wstring folder = filesys_t::inst()->get_real_path(&desktop);
  ASSERT_FALSE(folder.empty());
  // The second shortcut has the same query and finds the first name taken, so it gets "[0]" before
  // its extension.
  const std::wstring first = folder + L"\\" + query + L".lnk", second = folder + L"\\" + query + L"[0].lnk";
  path_t a, b;
  ASSERT_TRUE(filesys_t::inst()->make_path(a, (L"<Everything>\\" + query).c_str()));
  ASSERT_TRUE(filesys_t::inst()->make_path(b, (L"<Everything>\\" + query).c_str()));
  path_t* paths[] = {&a, &b};
  view->create_ev_item_shortcut(paths, 2);
  // The results are noted before the files are deleted and checked only afterwards, so a failed
  // check cannot leave shortcuts behind.
  const bool made_first = exists(first), made_second = exists(second);
  ::DeleteFileW(first.c_str());  // the desktop may be the host user's own
  ::DeleteFileW(second.c_str());
  EXPECT_TRUE(made_first);
  EXPECT_TRUE(made_second);
}

// ---- Clipboard and delete

std::vector<std::wstring> clipboard_files() {
  // Stays empty when the clipboard holds no file list and also when it cannot be opened.
  std::vector<std::wstring> out;
  if (!::OpenClipboard(nullptr)) return out;
  // The handle remains the clipboard's property: it is locked for reading and unlocked, but must
  // not be freed.
  if (HANDLE data = ::GetClipboardData(CF_HDROP)) {
    HDROP drop = static_cast<HDROP>(::GlobalLock(data));
    // The index 0xFFFFFFFF asks DragQueryFileW for the number of files instead of a name.
    const UINT n = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      wchar_t name[MAX_PATH] = {};
      ::DragQueryFileW(drop, i, name, MAX_PATH);
      out.push_back(name);
    }
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return out;
}

void empty_clipboard() {
  ::OleSetClipboard(nullptr);
  // The OLE call before this drops the data object OLE was holding; this clears whatever other
  // formats remain. Without both, an earlier copy could pass for the result of the next key.
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

TEST_F(filelist_edit, ctrl_c_copies_the_files_on_each_single_repeat_and_a_mix_with_a_playlist_entry_nothing) {
  const std::wstring dir = base + L"\\c";
  show(dir, {L"one.txt", L"two.txt", L"three.txt"});
  modifier_keys_t ctrl(false, true, false);
  select_only({index_of(L"one.txt"), index_of(L"two.txt")});
  empty_clipboard();
  // A message that stands for two repeats is ignored, while the next one, with a count of one,
  // copies even though its key was already down.
  key('C', 2, true);
  EXPECT_TRUE(clipboard_files().empty()) << "a message counting two repeats";
  key('C', 1, true);
  std::vector<std::wstring> files = clipboard_files();
  // The order of the files on the clipboard is not part of what is tested.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::wstring>{dir + L"\\one.txt", dir + L"\\two.txt"}));

  // A playlist entry among the files.
  item_t* entry = make_item(L"entry");
  // The two files are still selected from above, so the selection now mixes files with a playlist
  // entry. The clipboard has to stay empty rather than receive just the files.
  entry->path.is_pl_item = 1;
  entry->selected = 1;
  {
    lock_t hold(view->lock);
    view->items.push_back(entry);
  }
  empty_clipboard();
  key('C', 1, false);
  EXPECT_TRUE(clipboard_files().empty());
  {
    // The entry leaves the view's list before it is dropped below, so the list never holds a
    // pointer to a released item.
    lock_t hold(view->lock);
    view->items.pop_back();
  }
  entry->drop_from_list();
}

// Wine's shell pastes nothing (a folder's menu has no "paste", and its background's "paste" copies
// nothing), so a person's copy is shown taken up by the program's own drop path instead: what a click
// and Ctrl+C put on the clipboard, dropped on another folder's view, makes the copy there.
TEST_F(filelist_edit, a_file_copied_with_the_keys_lands_in_another_folder_through_the_views_drop) {
  const std::wstring from = base + L"\\from", into = base + L"\\into";
  show(from, {L"one.txt", L"two.txt"});
  report_mode();
  focus_view();
  empty_clipboard();
  // Uses real system input, which goes to the window under the cursor or to the one with the
  // focus. Pumping after each event lets the view handle the press before the release arrives.
  auto send = [](std::initializer_list<INPUT> inputs) {
    for (INPUT in : inputs) {
      ::SendInput(1, &in, sizeof in);
      pump_for(30);
    }
  };
  POINT at = on_item(index_of(L"two.txt"), true);
  ::ClientToScreen(view->hwnd(), &at);
  ::SetCursorPos(at.x, at.y);
  INPUT down = {INPUT_MOUSE}, up = {INPUT_MOUSE};
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  send({down, up});
  INPUT keys[4] = {{INPUT_KEYBOARD}, {INPUT_KEYBOARD}, {INPUT_KEYBOARD}, {INPUT_KEYBOARD}};
  // The four entries form Ctrl down, C down, C up, Ctrl up. The outer pair is Ctrl, the inner pair
  // C, and the last two carry the key-up flag.
  keys[0].ki.wVk = keys[3].ki.wVk = VK_CONTROL;
  keys[1].ki.wVk = keys[2].ki.wVk = 'C';
  keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  send({keys[0], keys[1], keys[2], keys[3]});
  EXPECT_EQ(clipboard_files(), (std::vector<std::wstring>{from + L"\\two.txt"}));

  // The same view now shows the other folder. The copied files must survive that change, since the
  // clipboard is read only after it.
  show(into, {});
  com_ptr_t<IDataObject> copied;
  ASSERT_EQ(::OleGetClipboard(copied.put()), S_OK);
  RECT client = {};
  ::GetClientRect(view->hwnd(), &client);
  POINT empty = {client.right / 2, client.bottom - 5};  // below the rows: the shown folder
  ::ClientToScreen(view->hwnd(), &empty);
  {
    // A copy, as the paste of a copied file makes.
    modifier_keys_t ctrl(false, true, false);
    // Ctrl is given twice, in the drag's key flags and as the thread's key state, so code that
    // reads either one sees a copy.
    EXPECT_EQ(drag_and_drop(view->drop_target.get(), copied.get(), MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY,
                            {empty.x, empty.y}),
              static_cast<DWORD>(DROPEFFECT_COPY));
  }
  // The drop only starts the transfer, so the files can be checked only once it has finished. The
  // source still being there tells a copy from a move.
  ASSERT_TRUE(wait_transfers());
  EXPECT_TRUE(exists(into + L"\\two.txt"));
  EXPECT_TRUE(exists(from + L"\\two.txt"));
  EXPECT_FALSE(exists(into + L"\\one.txt"));
}

TEST_F(filelist_edit, delete_of_saved_searches_removes_only_those_searches_on_each_single_repeat) {
  filesys_t* fs = filesys_t::inst();
  const std::wstring q1 = L"velkin del a", q2 = L"velkin del b";
  fs->add_ev_item(q1.c_str());
  fs->add_ev_item(q2.c_str());
  std::vector<item_t*> items;
  for (const std::wstring& q : {q1, q2}) {
    item_t* item = make_item(q);
    ASSERT_TRUE(fs->make_path(item->path, (L"<Everything>\\" + q).c_str()));
    items.push_back(item);
  }
  run->list(items);
  // The list of saved searches is shared program-wide, so it is read under the program's lock.
  auto saved = [fs](const std::wstring& q) {
    lock_t hold(fs->cs);
    return std::find(fs->ev_items.begin(), fs->ev_items.end(), q) != fs->ev_items.end();
  };
  select_only({0});
  key(VK_DELETE, 2, true);
  EXPECT_TRUE(saved(q1)) << "a message counting two repeats";
  key(VK_DELETE, 1, true);
  EXPECT_FALSE(saved(q1));
  EXPECT_TRUE(saved(q2));
  // The searches live in the program-wide instance, so the one left over is removed by hand to
  // keep it out of later tests.
  fs->remove_ev_item(q2.c_str());
}

TEST_F(filelist_edit, delete_of_virtual_folder_entries_removes_only_the_entries_and_can_be_undone) {
  const std::wstring dir = base + L"\\v";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  make_items(dir, {L"x.txt", L"y.txt"});
  test_tree_t tree;
  wid_scope_t scope(run->host.get_id());
  pl_item_t* folder = add_virtual_folder(tree, L"virtual");
  pl_item_t* x = add_assigned(folder, dir + L"\\x.txt");
  pl_item_t* y = add_assigned(folder, dir + L"\\y.txt");
  std::vector<item_t*> items;
  for (pl_item_t* node : {x, y}) {
    item_t* item = make_item(L"");
    ASSERT_TRUE(tree.fs->make_path_from_pl_item(item->path, node));
    items.push_back(item);
  }
  run->list(items);
  // Both entries are deleted by one key press, and the single undo below must bring both back, so
  // the deletion has to be recorded as one step.
  select_only({0, 1});
  key(VK_DELETE, 1, false);
  EXPECT_TRUE(child_names(folder).empty());
  EXPECT_TRUE(exists(dir + L"\\x.txt"));
  EXPECT_TRUE(exists(dir + L"\\y.txt"));
  tree.fs->undo_pl();
  EXPECT_EQ(child_names(folder).size(), 2u);
  // Empties the view before the local tree is destroyed at the end of the test.
  run->list({});
}

// Answers the shell's delete confirmation of this process with Yes, from a thread of its own, after
// noting whether the program-wide lock was free while the confirmation was shown.
class confirm_yes_t {
 public:
  // The key handler blocks inside the shell's modal dialog, so the answer must come from another
  // thread. It looks through the top-level windows every 50 ms, and a dialog still visible at the
  // next look is noted and answered again.
  confirm_yes_t()
      : thread_([this] {
          while (!stop_) {
            ::EnumWindows(
                [](HWND window, LPARAM self) -> BOOL {
                  DWORD pid = 0;
                  ::GetWindowThreadProcessId(window, &pid);
                  wchar_t cls[16] = {};
                  ::GetClassNameW(window, cls, 16);
                  // #32770 is the window class of standard dialogs. Restricting the search to
                  // visible ones of this process keeps the thread from answering dialogs of other
                  // programs.
                  if (pid != ::GetCurrentProcessId() || wcscmp(cls, L"#32770") != 0 || !::IsWindowVisible(window))
                    return TRUE;
                  CRITICAL_SECTION* cs = filesys_t::inst()->cs;
                  // Has to be tried from this thread: a critical section lets its owner enter
                  // again, so the thread that asked would find it free even while holding it.
                  const bool free = ::TryEnterCriticalSection(cs) != 0;
                  if (free) ::LeaveCriticalSection(cs);
                  reinterpret_cast<confirm_yes_t*>(self)->lock_free_when_asked.push_back(free);
                  ::PostMessageW(window, WM_COMMAND, IDYES, 0);
                  return TRUE;
                },
                reinterpret_cast<LPARAM>(this));
            ::Sleep(50);
          }
        }) {}
  ~confirm_yes_t() { stop(); }
  // May be called more than once, as the destructor calls it again. Joining first makes the
  // recorded values complete and lets the test read them without a lock.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::vector<bool> lock_free_when_asked;  // read after stop()

 private:
  // Declared before the thread because members are initialized in this order, and the thread reads
  // the flag at once.
  volatile bool stop_ = false;
  std::thread thread_;
};

TEST_F(filelist_edit, delete_of_two_search_results_in_two_folders_deletes_both_files) {
  const std::wstring d1 = base + L"\\s1", d2 = base + L"\\s2";
  for (const std::wstring& d : {d1, d2}) ::CreateDirectoryW(d.c_str(), nullptr);
  make_items(d1, {L"hit.txt"});
  make_items(d2, {L"hit.txt"});
  std::vector<item_t*> items;
  for (const std::wstring& d : {d1, d2}) {
    item_t* item = make_item(L"");
    ASSERT_TRUE(filesys_t::inst()->make_path(item->path, (L"<Everything>\\hit\\<" + d + L"\\hit.txt>").c_str()));
    ASSERT_GE(item->path.kind, 3);
    items.push_back(item);
  }
  run->list(items);
  select_only({0, 1});
  {
    // The inner block ends the answering thread before the files are checked, through its
    // destructor.
    confirm_yes_t yes;
    key(VK_DELETE, 1, false);
  }
  EXPECT_FALSE(exists(d1 + L"\\hit.txt"));
  EXPECT_FALSE(exists(d2 + L"\\hit.txt"));
}

// Playlist entries listed by an assigned folder stand for their files: both delete routes that reach
// the shell's confirmation must have let go of the program-wide lock by then.
TEST_F(filelist_edit, entries_of_an_assigned_folder_are_deleted_through_the_shell_without_the_lock_held) {
  const std::wstring d1 = base + L"\\a1", d2 = base + L"\\a2";
  for (const std::wstring& d : {d1, d2}) ::CreateDirectoryW(d.c_str(), nullptr);
  make_items(d1, {L"x.txt", L"y.txt", L"z.txt"});
  make_items(d2, {L"w.txt"});
  test_tree_t tree;
  wid_scope_t scope(run->host.get_id());
  pl_item_t* folder = add_assigned(tree.root, d1);
  ASSERT_TRUE(folder->is_path_assign);
  // EXPECT is used because an ASSERT cannot return from a function that yields a value. Each call
  // adds a node for the file to the assigned folder and makes the view item that stands for it.
  auto entry = [&](const wchar_t* name) {
    item_t* item = make_item(L"");
    EXPECT_TRUE(tree.fs->make_path_from_pl_item(item->path, add_assigned(folder, d1 + L"\\" + name)));
    return item;
  };
  const struct {
    const char* what;
    std::vector<std::wstring> gone;
  } routes[] = {
      {"the shell's delete verb: entries of one folder", {d1 + L"\\x.txt", d1 + L"\\y.txt"}},
      {"the file operation: an entry and a file of another folder", {d1 + L"\\z.txt", d2 + L"\\w.txt"}},
  };
  // The first pass selects two entries whose files share one folder; the second mixes an entry
  // with an ordinary file of another folder. That difference is what sends them down different
  // delete routes.
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(routes[r].what);
    std::vector<item_t*> items;
    if (r == 0) {
      items = {entry(L"x.txt"), entry(L"y.txt")};
    } else {
      items = {entry(L"z.txt"), make_item(L"")};
      ASSERT_TRUE(tree.fs->make_path(items[1]->path, (d2 + L"\\w.txt").c_str()));
    }
    run->list(items);
    select_only({0, 1});
    confirm_yes_t yes;
    key(VK_DELETE, 1, false);
    // The deletion may finish after the key message returns, so each file gets up to 10 seconds
    // while messages are pumped.
    for (const std::wstring& f : routes[r].gone) EXPECT_TRUE(pump_until([&] { return !exists(f); }, 10000));
    yes.stop();
    // An empty record would let the loop below pass without checking anything.
    ASSERT_FALSE(yes.lock_free_when_asked.empty()) << "the shell asked";
    for (bool free : yes.lock_free_when_asked) EXPECT_TRUE(free);
    run->list({});
  }
}

// Stands in for the hidden explorer window as the view's target of undo and redo: records the keys it
// is sent, with Ctrl as this thread's key state shows it.
class undo_stand_in_t {
 public:
  explicit undo_stand_in_t(HWND frame)
      : window_(::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr)) {
    ::SetWindowSubclass(window_, record, 1, reinterpret_cast<DWORD_PTR>(this));
    // The lambda copies the window handle and does not refer to this object. The hook is static
    // and so affects every view until the destructor clears it.
    view_t::get_shell_undo = [w = window_] {
      view_t::shell_undo_t shell;
      shell.top = w;
      shell.keys = w;
      return shell;
    };
  }
  ~undo_stand_in_t() {
    // Cleared before the window goes, so the view can no longer be handed a dead handle.
    view_t::get_shell_undo = nullptr;
    ::RemoveWindowSubclass(window_, record, 1);
    ::DestroyWindow(window_);
  }
  // The keys pressed, Ctrl itself left out.
  std::vector<std::wstring> downs() const {
    std::vector<std::wstring> out;
    for (const std::wstring& k : keys)
      if (k != L"Ctrl+\x11") out.push_back(k);
    return out;
  }
  std::vector<std::wstring> keys;

 private:
  static LRESULT CALLBACK record(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self) {
    // The Ctrl state is read while the key message is being handled, so what is recorded is the
    // state the receiving window would act on, not the one at the time of the check.
    if (message == WM_KEYDOWN)
      reinterpret_cast<undo_stand_in_t*>(self)->keys.push_back(
          std::wstring(::GetKeyState(VK_CONTROL) < 0 ? L"Ctrl+" : L"") + static_cast<wchar_t>(wparam));
    return ::DefSubclassProc(window, message, wparam, lparam);
  }
  HWND window_;
};

TEST_F(filelist_edit, undo_and_redo_send_their_keys_to_the_explorer_window_and_give_the_focus_back) {
  undo_stand_in_t stand_in(run->host.frame.get_handle());
  for (void (view_t::*call)() : {&view_t::undo, &view_t::redo}) {
    focus_view();
    // Cleared in each pass, or the value left by undo would satisfy the check for redo.
    run->host.focus_later = nullptr;
    (view->*call)();
    EXPECT_EQ(run->host.focus_later, view->hwnd()) << "the view gets the focus back";
  }
  // Two calls make four key presses, Ctrl and a letter for each. downs() then leaves the two
  // letters.
  pump_until([&] { return stand_in.keys.size() >= 4; }, 5000);
  EXPECT_EQ(stand_in.downs(), (std::vector<std::wstring>{L"Ctrl+Z", L"Ctrl+Y"}));
}

// A window of another thread of the test, shown and made the foreground window until the object goes.
class foreground_elsewhere_t {
 public:
  // Returns only once the window exists, so hwnd() is valid from then on.
  foreground_elsewhere_t() : thread_([this] { run(); }) {
    while (!window_.load()) ::Sleep(1);
  }
  // A window can be destroyed only by the thread that made it, so the destructor asks that thread
  // to end and waits for it.
  ~foreground_elsewhere_t() {
    ::PostMessageW(window_.load(), WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return window_.load(); }

 private:
  void run() {
    HWND w = ::CreateWindowExW(0, L"STATIC", L"elsewhere", WS_POPUP | WS_VISIBLE, 700, 100, 200, 100, nullptr,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetForegroundWindow(w);
    ::SetFocus(w);
    // Published last: by the time the constructor returns, the calls for the foreground and the
    // focus have been made.
    window_ = w;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_CLOSE) break;  // posted to a static control: end here
      ::DispatchMessageW(&msg);
    }
    ::DestroyWindow(w);
  }
  // Must stay declared before the thread, which writes it as soon as it starts.
  std::atomic<HWND> window_{nullptr};
  std::thread thread_;
};

// Undo and redo hand their keys to the explorer window itself, Ctrl down, before the call returns and
// whatever window is in front: typed into the system's input they went to the foreground thread, later,
// and could come back to this view's own Ctrl+Z once it had the focus again, which undid once more.
TEST_F(filelist_edit, undo_keys_reach_the_explorer_window_alone_whatever_window_is_in_front) {
  undo_stand_in_t stand_in(run->host.frame.get_handle());
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "another thread's window in front" : "the view's frame in front");
    stand_in.keys.clear();
    focus_view();
    // Declared outside the condition so that the other window is still in front while undo() runs.
    std::unique_ptr<foreground_elsewhere_t> other;
    if (elsewhere) {
      other = std::make_unique<foreground_elsewhere_t>();
      ASSERT_EQ(::GetForegroundWindow(), other->hwnd());
    }
    view->undo();
    EXPECT_EQ(stand_in.downs(), std::vector<std::wstring>{L"Ctrl+Z"}) << "handled before the call returned";
    // GetKeyState gives a negative value while the key is down.
    EXPECT_GE(::GetKeyState(VK_CONTROL), 0) << "Ctrl is not left down";
    // The focus is back on the view (the program gives it back 100 ms later): no key comes after.
    other.reset();
    focus_view();
    // Waits well beyond the 100 ms after which the focus is given back, so a late second Ctrl+Z
    // would show up in the record as another entry.
    pump_for(300);
    EXPECT_EQ(stand_in.downs(), std::vector<std::wstring>{L"Ctrl+Z"}) << "one undo, once";
  }
}

}  // namespace
}  // namespace g_t::test
