// The viewer's bookmarks on generated folders: adding again saves nothing, a real folder rename
// delivered through the change notifier rewrites texts and refreshes the views, and a bookmark whose
// picture was missing is parsed when the file is created. Pictures in archives whose plug-in is slow
// to list them: parsing, a rename event and a new medium return while the plug-in sleeps.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <functional>
#include <memory>

#include "core/async/message_loop.h"
#include "core/base/cs.h"
#include "core/clients/saver_link.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/filesys_t.h"
#include "filesys/view_links.h"
#include "tests/filesys/slow_archive_support.h"
#include "tests/support/parked_saver.h"
#include "tests/viewer/open_support.h"
#include "viewer/view/viewer_view.h"

namespace {

using bookmark_t = g_t::viewer_view_t::bookmark_t;

// A link that never connects; each test gets a fresh one, so its flags tell what the test marked.
std::unique_ptr<g_t::saver_t> new_parked_link() {
  // Dirty flags are only ever read from this link by the tests, so a new one is the way to start
  // again from unmarked.
  return std::make_unique<g_t::saver_t>(g_t::test::parked_saver_options(L"viewer_bookmarks_test"));
}

// The bookmarks and the view links are shared by the whole process, so the fixture puts the store
// aside and installs its own links before each test, and undoes both afterwards.
class viewer_bookmarks : public g_t::test::viewer_open_test_t {
 protected:
  void SetUp() override {
    viewer_open_test_t::SetUp();
    {
      g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
      // saved is still empty here, so the swap leaves the store empty and keeps the earlier
      // bookmarks for TearDown.
      std::swap(g_t::viewer_view_t::get_bookmarks(), saved);
    }
    link = new_parked_link();
    g_t::viewer_view_t::install_saver_sources(*link);
    g_t::view_links_t& links = g_t::view_links_t::inst();
    // The links learn of exactly one main window, the one in use.
    links.main_windows = [] { return std::vector<g_t::main_window_entry_t>{{0, g_t::window_in_use}}; };
    g_t::viewer_view_t::install_change_links();
    notify = std::make_unique<g_t::change_notify_t>(nullptr);
  }
  void TearDown() override {
    // The notifier goes first, so that it is no longer there to deliver an event when the links
    // are reset.
    notify.reset();
    g_t::view_links_t::inst() = g_t::view_links_t();
    {
      g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
      // The second swap returns the earlier bookmarks to the store and leaves the test's own in
      // saved, which is why the loop below deletes what saved holds.
      std::swap(g_t::viewer_view_t::get_bookmarks(), saved);
    }
    for (bookmark_t* b : saved) delete b;
    viewer_open_test_t::TearDown();
  }
  // Copies the texts under the store's lock, so that callers can compare them without holding it.
  static std::vector<std::wstring> texts() {
    std::vector<std::wstring> out;
    g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
    for (const bookmark_t* b : g_t::viewer_view_t::get_bookmarks()) out.push_back(b->text);
    return out;
  }
  // Gives the path in the form the file system makes unique, which is what the tests expect to
  // find as a bookmark's text.
  std::wstring unique(const std::wstring& relative) const {
    g_t::path_t p = make(relative);
    return g_t::filesys_t::inst()->get_unique_path(&p);
  }
  // Runs the message loop, since change events and finished work reach this thread through it. The
  // condition ends the loop when done holds or after 10 seconds, and the return value tells which.
  static bool run_until(const std::function<bool()>& done) {
    const DWORD start = ::GetTickCount();
    // Without the timer the loop could sleep with no message to wake it, and neither the condition
    // nor the time limit would be looked at.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 10, nullptr);
    g_t::message_loop([&] { return done() || ::GetTickCount() - start > 10000; });
    ::KillTimer(nullptr, timer);
    return done();
  }

  // Owns its bookmarks only between the two swaps; after the second one these are the test's.
  std::vector<bookmark_t*> saved;
  std::unique_ptr<g_t::saver_t> link;
  std::unique_ptr<g_t::change_notify_t> notify;
};

TEST_F(viewer_bookmarks, adding_again_in_another_case_marks_nothing_for_saving) {
  files({L"A\\x.png", L"A\\y.png"});
  ASSERT_EQ(open(L"A"), "done");
  const std::wstring text = unique(L"A\\x.png");
  g_t::viewer_view_t::add_bookmark(text.c_str());
  EXPECT_TRUE(link->is_dirty(g_t::saver_viewer_bm));
  EXPECT_TRUE(view()->items[0]->bookmarked);
  EXPECT_FALSE(view()->items[1]->bookmarked);

  // The first add has already marked the old link, so only a fresh one can show that the second
  // add marks nothing.
  link = new_parked_link();
  g_t::viewer_view_t::install_saver_sources(*link);
  std::wstring other_case = text;
  for (wchar_t& ch : other_case) ch = static_cast<wchar_t>(::towupper(ch));
  g_t::viewer_view_t::add_bookmark(other_case.c_str());
  EXPECT_FALSE(link->is_dirty(g_t::saver_viewer_bm));
  // One bookmark remains, in the spelling it was first added with.
  EXPECT_EQ(texts(), std::vector<std::wstring>{text});

  view()->clear_bookmark();
  // The link was still unmarked after the repeated add, so this mark comes from the removal.
  EXPECT_TRUE(link->is_dirty(g_t::saver_viewer_bm));
  EXPECT_TRUE(texts().empty());
  EXPECT_FALSE(view()->items[0]->bookmarked);
}

TEST_F(viewer_bookmarks, a_real_folder_rename_rewrites_the_texts_and_refreshes_the_views) {
  files({L"R\\a.png", L"R\\b.png", L"keep\\c.png"});
  ASSERT_EQ(open(L"R"), "done");
  g_t::viewer_view_t::add_bookmark(unique(L"R\\b.png").c_str());
  g_t::viewer_view_t::add_bookmark(unique(L"keep\\c.png").c_str());
  ASSERT_TRUE(view()->items[1]->bookmarked);
  // Drops the marks of the two adds, so that the dirty flag below speaks for the rename alone.
  link = new_parked_link();
  g_t::viewer_view_t::install_saver_sources(*link);

  // The folder is moved on disk before the event is sent, so whoever handles the event finds the
  // new path there.
  ASSERT_TRUE(::MoveFileW(full(L"R").c_str(), full(L"R2").c_str()));
  ::SHChangeNotify(SHCNE_RENAMEFOLDER, SHCNF_PATHW, full(L"R").c_str(), full(L"R2").c_str());
  // Asked for only after the move, when the file exists under this path.
  const std::wstring renamed = unique(L"R2\\b.png");
  EXPECT_TRUE(run_until([&] { return texts().front() == renamed; }));
  // The bookmark outside the renamed folder keeps its text, and the order of the two is unchanged.
  EXPECT_EQ(texts(), (std::vector<std::wstring>{renamed, unique(L"keep\\c.png")}));
  EXPECT_TRUE(link->is_dirty(g_t::saver_viewer_bm));
  // Waited for separately, because the page may be refreshed later than the texts are rewritten.
  EXPECT_TRUE(run_until([&] { return view()->items[1]->bookmarked; })) << "the shown page follows the renamed folder";
  ASSERT_EQ(open(L"R2"), "done");
  EXPECT_TRUE(view()->items[1]->bookmarked);
}

TEST_F(viewer_bookmarks, a_bookmark_of_a_missing_picture_is_parsed_after_its_create_event) {
  files({L"M\\"});
  const std::wstring late = full(L"M\\late.png");
  // Added while the folder is still empty, so there is no picture to parse yet.
  g_t::viewer_view_t::add_bookmark(late.c_str());
  auto parsed = [] {
    g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
    return g_t::viewer_view_t::get_bookmarks().front()->parsed;
  };
  // The file must exist before its event is sent, or the parse the event sets off would find
  // nothing again.
  files({L"M\\late.png"});
  ::SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, late.c_str(), nullptr);
  EXPECT_TRUE(run_until(parsed));
  // Held to the end of the test, since the comparison reads a bookmark that belongs to the store.
  g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
  EXPECT_STREQ(g_t::viewer_view_t::get_bookmarks().front()->parsed_path.path.c_str(), make(L"M\\late.png").path.c_str());
}

TEST_F(viewer_bookmarks, parsing_a_rename_and_a_new_medium_return_while_the_archive_is_listed_and_parse_after) {
  g_t::test::slow_archive_run_t slow("bmslow");
  files({L"moved\\"});
  // Calls the handler directly instead of going through the shell, so the handler has returned by
  // the time the next check runs.
  auto event = [&](LONG code, const std::wstring& a, const std::wstring& b) {
    g_t::change_notify_t::cn_event_t ev = {};
    ev.event = code;
    // The event starts zeroed and one character less than the capacity is copied, so even a path
    // that is too long stays terminated.
    wcsncpy(ev.path1, a.c_str(), g_t::change_notify_t::path_capacity - 1);
    wcsncpy(ev.path2, b.c_str(), g_t::change_notify_t::path_capacity - 1);
    g_t::viewer_view_t::on_shell_change_bms(&ev);
  };
  const struct {
    const wchar_t* name;
    std::function<void()> act;
  } cases[] = {
      {L"first_use", [] { g_t::viewer_view_t::parse_bookmarks(g_t::viewer_view_t::get_bookmarks()); }},
      {L"medium", [&] { event(SHCNE_MEDIAINSERTED, L"", L""); }},
      {L"renamed", [&] { event(SHCNE_RENAMEFOLDER, full(L"moved"), full(L"moved_again")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    // A new archive each time: the file system keeps three listings.
    const std::wstring file = std::wstring(c.name) + L".slow";
    g_t::test::write_file_bytes(full(file), slow.archive(3000, {{"pics/a.png", "not decoded"}}));
    {
      // Each round starts with an empty store, so front() below is this round's bookmark.
      g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
      for (bookmark_t* b : g_t::viewer_view_t::get_bookmarks()) delete b;
      g_t::viewer_view_t::get_bookmarks().clear();
    }
    // The path runs on into the archive as if it were a folder, as in first_use.slow\pics\a.png,
    // so parsing it needs the archive's listing.
    g_t::viewer_view_t::add_bookmark(full(file + L"\\pics\\a.png").c_str());
    c.act();
    // Checked right after the call: if the plug-in has not woken yet, the call returned without
    // waiting for it.
    EXPECT_FALSE(slow.woke(file)) << "returned only after the listing";
    // The listing must still take place; if it does not, the failure prints the plug-in's log.
    EXPECT_TRUE(run_until([&] { return slow.woke(file); })) << slow.plugin_log();
    if (c.name != std::wstring(L"renamed")) {
      // A rename that is not above the picture keeps the bookmark as it was; the others take the path.
      EXPECT_TRUE(run_until([] {
        g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
        return g_t::viewer_view_t::get_bookmarks().front()->parsed;
      }));
    }
  }
}

}  // namespace
