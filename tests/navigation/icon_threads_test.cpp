// The icon loader threads of the folder tree, the address pop-up and the address bar on generated
// folders: the walk around the middle of the visible rows, plain files keeping their type's icon, the
// reload after a DPI change, a closed list stopping, a long list making and loading only the rows near
// view, destruction waiting for a load (also one that calls into the UI thread's apartment), the bar
// storing only the shown path's result, and the overlay values each owner stores.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "navigation/address_icons.h"
#include "navigation/icon_thread.h"
#include "navigation/popup_icons.h"
#include "navigation/tree_icons.h"
#include "navigation/tree_window.h"
#include "tests/navigation/tree_support.h"
#include "tests/support/apartment_call.h"
#include "tests/support/ui_test_support.h"
#include "ui/widgets/controls/scrollbar.h"

namespace {

using g_t::address_popup_t;
using g_t::address_window_t;
using g_t::lock_t;
using g_t::path_t;
using g_t::tree_view_t;

// The loads the threads report, by kind and path text.
struct loads_t {
  // Hooks add entries from the loader threads while the test thread polls, so every access to the
  // list goes through this lock.
  std::mutex m;
  std::vector<std::pair<std::string, std::wstring>> seen;
  // Keeps a copy of the path text, so an entry stays valid after the loader's path is gone.
  // Entries stand in the order the loads reached the hook, whichever thread they came from.
  void add(const char* kind, const path_t& p) {
    std::lock_guard<std::mutex> hold(m);
    seen.emplace_back(kind, p.path.c_str());
  }
  // Hands back a copy in recorded order. Callers can index it without the lock, and loads that
  // arrive later don't change it.
  std::vector<std::wstring> of(const std::string& kind) {
    std::lock_guard<std::mutex> hold(m);
    std::vector<std::wstring> out;
    for (auto& s : seen)
      if (s.first == kind) out.push_back(s.second);
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(m);
    seen.clear();
  }
};

// The list is built with a listener; nothing is clicked or hovered for a result in these tests, so
// both calls do nothing.
struct no_notes_t : address_popup_t::notify_t {
  void on_click(address_popup_t*, path_t*, int) override {}
  void on_hover(address_popup_t*, path_t*, int) override {}
};

class icon_threads : public g_t::test::tree_test_t {
 protected:
  // The hooks go first, so that no new load enters a lambda that refers to a test's locals. The
  // bar and the list are then destroyed before the base class takes down its own part, because
  // both were created on its host.
  void TearDown() override {
    g_t::icon_load_hook = nullptr;
    g_t::icon_bind_hook = nullptr;
    settle();
    bar.reset();
    popup.reset();
    tree_test_t::TearDown();
  }
  // Replaces whatever hook was set and starts from an empty log. The lambda reaches the log
  // through the fixture, not through locals of the test body.
  void record() {
    loads.clear();
    g_t::icon_load_hook = [this](const char* kind, const path_t& p) { loads.add(kind, p); };
  }
  // Folders "name\\f00" ... of `count`, as paths.
  std::vector<path_t> folders(const std::wstring& name, int count) {
    std::vector<path_t> out;
    // Two digits keep text order equal to number order up to f99, so f09 comes before f10.
    for (int i = 0; i < count; ++i) {
      wchar_t leaf[16];
      ::swprintf(leaf, 16, L"\\f%02d", i);
      path_t p;
      // EXPECT instead of ASSERT, because a fatal gtest assertion can only be used in a function
      // that returns void.
      EXPECT_TRUE(g_t::filesys_t::inst()->make_path(p, make_dirs(name + leaf).c_str()));
      out.push_back(p);
    }
    return out;
  }
  // Gives the row's place among all rows of the tree, not only the visible ones. No match gives
  // -1, which can't equal an expected row and so fails the caller's comparison.
  int flat_index_of(const std::wstring& text) {
    lock_t hold(g_t::cs_t::inst());
    for (size_t i = 0; i < view->flat_list.size(); ++i)
      if (g_t::same_path_text(view->flat_list[i]->path.path.c_str(), text.c_str())) return static_cast<int>(i);
    return -1;
  }
  // Waits until every shown item has a fast index and the tree's threads have had time to go quiet.
  void tree_quiet() {
    // The result of this wait is not checked, so a tree that isn't ready in time shows up in the
    // caller's own checks.
    run_until([&] {
      lock_t hold(g_t::cs_t::inst());
      for (auto* item : view->flat_list)
        if (item->icon_index_fast < 0) return false;
      // Any one of three things makes a visible row finished: it uses its type's icon, its icon
      // was loaded for the current text height, or it has an icon index. Entries of the visible
      // list can be null.
      for (auto* item : view->disp_list)
        if (item && !item->icon_by_type && item->icon_size != view->text_height && item->icon_index < 0) return false;
      return true;
    }, 10000);
    // The conditions above say nothing about overlays, which the tree looks up as well, so some
    // extra time follows.
    settle(200);
  }
  void open_popup(const std::vector<path_t>& paths) {
    // The list takes an array of pointers to non-const paths, hence the cast. The pointers lead
    // into the caller's vector.
    std::vector<path_t*> list;
    for (auto& p : paths) list.push_back(const_cast<path_t*>(&p));
    RECT anchor = {200, 200, 216, 226};
    popup->popup(&anchor, list.data(), static_cast<int>(list.size()), false);
  }

  // Members are destroyed in reverse order, so the bar and the list would go before the listener
  // and the log they can still reach.
  loads_t loads;
  no_notes_t notes;
  std::unique_ptr<address_popup_t> popup;
  std::unique_ptr<address_window_t> bar;
};

// Odd steps go up by (step + 1) / 2 and even steps go down by step / 2: from row 10, step 5 gives
// 7 and step 6 gives 13.
TEST(icon_scan, the_walk_visits_the_centre_then_alternately_above_and_below) {
  std::vector<int> rows;
  for (int step = 0; step < 7; ++step) rows.push_back(g_t::scan_row(10, step));
  EXPECT_EQ(rows, (std::vector<int>{10, 9, 11, 8, 12, 7, 13}));
}

TEST_F(icon_threads, the_tree_walks_fast_indexes_from_the_middle_of_the_visible_rows_and_scrolling_restarts_it) {
  folders(L"many", 60);
  open(base + L"\\many");
  tree_quiet();
  const int h = view->get_h_count();
  // Scroll position 25 needs enough rows after it for the second round to have a middle with
  // neighbours on both sides.
  ASSERT_GT(static_cast<int>(view->flat_list.size()), 40);
  for (const int pos : {0, 25}) {
    SCOPED_TRACE(pos);
    frame->v_scrollbar->set_pos(pos);
    {
      lock_t hold(g_t::cs_t::inst());
      // A negative fast index means "not loaded yet", so every row asks for a load again. Done
      // under the lock because the tree's threads use the same rows.
      for (auto* item : view->flat_list) item->icon_index_fast = -1;
    }
    // Recording starts before the scroll update below wakes the walk, so that the walk's first row
    // is not missed.
    record();
    view->update_scroll_pos();
    ASSERT_TRUE(run_until([&] { return loads.of("fast").size() >= 5; }));
    // Taken once, so the five entries compared below stay put while the walk goes on adding more.
    const std::vector<std::wstring> fast = loads.of("fast");
    // The middle is the first visible row plus half the visible count. With position 25 and 20
    // visible rows it is 35, and the expected order is 35, 34, 36, 33, 37.
    const int c = pos + h / 2;
    std::vector<int> order;
    for (size_t i = 0; i < 5; ++i) order.push_back(flat_index_of(fast[i]));
    EXPECT_EQ(order, (std::vector<int>{c, c - 1, c + 1, c - 2, c + 2}));
    // Lets this round's walk run out, so its late loads don't land in the next round's log.
    tree_quiet();
  }
}

// Puts hand-made file rows in place of the visible ones. The names check that upper and lower case
// make no difference and that only the last extension counts: "f.exe.txt" is a text file.
TEST_F(icon_threads, a_plain_file_keeps_its_types_icon_unless_it_is_a_program_a_link_or_an_icon) {
  open(base);
  tree_quiet();
  struct case_t {
    // `own` is true where the file's own icon has to be loaded, and false where the icon of its
    // type is enough.
    const wchar_t* name;
    bool own;
  };
  const case_t cases[] = {{L"a.txt", false}, {L"b.EXE", true}, {L"c.Lnk", true},
                          {L"d.ico", true},  {L"e.dat", false}, {L"f.exe.txt", false}};
  std::vector<tree_view_t::item_t*> files;
  for (const case_t& c : cases) {
    const std::wstring file = base + L"\\" + c.name;
    ::CloseHandle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    auto* item = new tree_view_t::item_t();
    ASSERT_TRUE(g_t::filesys_t::inst()->make_path(item->path, file.c_str()));
    // Clears the folder and storage bits, so the rows count as plain files whatever attributes the
    // path lookup gave them.
    item->path.attributes &= ~static_cast<uint32_t>(SFGAO_FOLDER | SFGAO_STORAGE);
    files.push_back(item);
  }
  record();
  std::vector<tree_view_t::item_t*> saved;
  {
    lock_t hold(g_t::cs_t::inst());
    // The threads walk this list, so the swap happens under the lock and the view's own rows are
    // kept to be put back.
    saved = view->disp_list;
    view->disp_list = files;
  }
  // Assigning the list by hand tells the threads nothing, so they have to be woken.
  view->wake_icon_threads();
  const bool done = run_until([&] {
    lock_t hold(g_t::cs_t::inst());
    // The size is set for rows with a type icon too, so it marks both kinds as handled.
    for (auto* item : files)
      if (item->icon_size != view->text_height) return false;
    return true;
  });
  {
    lock_t hold(g_t::cs_t::inst());
    // Put back before the result is asserted: a failing ASSERT leaves the test at once and would
    // otherwise leave the made-up rows in the view.
    view->disp_list = saved;
  }
  ASSERT_TRUE(done);
  const std::vector<std::wstring> loaded = loads.of("icon");
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(testing::Message() << std::string(cases[i].name, cases[i].name + ::wcslen(cases[i].name)));
    EXPECT_EQ(files[i]->icon_by_type != 0, !cases[i].own);
    // Type icons must not only be flagged but also never have gone through an "icon" load, which
    // is what the log shows.
    const bool was_loaded = std::find(loaded.begin(), loaded.end(), files[i]->path.path.c_str()) != loaded.end();
    EXPECT_EQ(was_loaded, cases[i].own);
    if (!cases[i].own) {
      EXPECT_EQ(files[i]->icon_index, -1);
    }
  }
  // Drops the reference that came with `new`. This has to wait until the view shows its own rows
  // again.
  for (auto* item : files) item->release();
}

// Sets up one row that holds only an icon handle and one that holds only an index, both marked as
// loaded for the current height, then changes the DPI and looks at which one loads again.
TEST_F(icon_threads, after_a_dpi_change_rows_with_icon_handles_load_again_and_rows_with_indexes_do_not) {
  folders(L"dpi", 3);
  open(base + L"\\dpi");
  tree_quiet();
  tree_view_t::item_t *with_handle = nullptr, *with_index = nullptr;
  {
    lock_t hold(g_t::cs_t::inst());
    // Takes the first two rows that exist, skipping null entries.
    for (auto* item : view->disp_list) {
      if (!item) continue;
      if (!with_handle) {
        with_handle = item;
      } else if (!with_index) {
        with_index = item;
        break;
      }
    }
    ASSERT_TRUE(with_handle && with_index);
    if (with_handle->icon) ::DestroyIcon(with_handle->icon);
    // LoadIcon returns a shared icon that must not be destroyed. The copy belongs to the row,
    // which can destroy it like any other icon of its own.
    with_handle->icon = ::CopyIcon(::LoadIconW(nullptr, IDI_APPLICATION));
    with_handle->icon_index = -1;
    with_handle->icon_size = view->text_height;
    // The handle is cleared as it is destroyed, so this row is left with nothing but its index.
    if (with_index->icon) ::DestroyIcon(std::exchange(with_index->icon, nullptr));
    with_index->icon_index = 3;
    with_index->icon_size = view->text_height;
  }
  const int old_height = view->text_height;
  record();
  view->change_dpi(144);
  // If the height stayed the same, the size set above would already satisfy the wait below and the
  // test would prove nothing.
  ASSERT_NE(view->text_height, old_height);
  ASSERT_TRUE(run_until([&] {
    lock_t hold(g_t::cs_t::inst());
    return with_handle->icon_size == view->text_height;
  }));
  // Gives the indexed row time to load by mistake, so that its absence from the log means
  // something.
  settle(200);
  const std::vector<std::wstring> loaded = loads.of("icon");
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), with_handle->path.path.c_str()), loaded.end());
  EXPECT_EQ(std::find(loaded.begin(), loaded.end(), with_index->path.path.c_str()), loaded.end());
  // The size still shows the old height, so nothing was stored for this row after the change.
  EXPECT_EQ(with_index->icon_size, old_height);
  EXPECT_EQ(with_index->icon_index, 3);
  view->change_dpi(96);
}

TEST_F(icon_threads, a_closed_list_stops_after_its_batch_and_reopening_starts_again_at_row_0) {
  const std::vector<path_t> paths = folders(L"list", 40);
  popup = std::make_unique<address_popup_t>(host.get(), &notes, false);
  EXPECT_EQ(popup->load_icons_fast_thread, nullptr) << "a list that never opened runs icon threads";
  // A manual-reset event: once set it stays set, so any later wait on it returns at once.
  HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> fast{0};
  loads.clear();
  g_t::icon_load_hook = [&](const char* kind, const path_t& p) {
    loads.add(kind, p);
    // Only the very first fast load is held, which keeps the thread in the middle of its first
    // batch. The time limit keeps a failed test from blocking the thread for good.
    if (std::string(kind) == "fast" && fast++ == 0) ::WaitForSingleObject(go, 10000);
  };
  open_popup(paths);
  ASSERT_TRUE(run_until([&] { return fast.load() == 1; }));
  // Closed while the thread is still inside that first load, so the rest of the batch runs against
  // a closed list.
  popup->close();
  ::SetEvent(go);
  ASSERT_TRUE(run_until([&] { return popup->load_icons_fast_thread->idle.load(); }));
  // Idle alone could be a moment between batches; the pause gives a wrong second batch time to
  // show. Of the 32 steps, the 16 odd ones fall above row 0 and the even ones reach rows 0 to 30 /
  // 2 = 15.
  settle(200);
  // The batch taken before the close, no more: the walk's 32 steps from row 0 reach rows 0 to 15.
  EXPECT_EQ(loads.of("fast").size(), 16u);

  loads.clear();
  // The hook is still in place but holds nothing now, because the count is past its first load.
  open_popup(paths);
  ASSERT_TRUE(run_until([&] { return !loads.of("fast").empty(); }));
  // Row 0 again, and not row 16, where the interrupted walk would have gone on.
  EXPECT_EQ(loads.of("fast")[0], paths[0].path.c_str());
  ::CloseHandle(go);
}

// The number in a made-up row text "row <n>".
int row_number(const std::wstring& text) { return std::stoi(text.substr(4)); }

TEST_F(icon_threads, a_long_list_of_kept_paths_makes_and_loads_only_the_rows_near_view) {
  // Sized once and never grown, so the pointers put in the list below stay valid.
  auto kept = std::make_shared<std::vector<path_t>>(1000);
  std::vector<path_t*> list;
  for (int i = 0; i < 1000; ++i) {
    (*kept)[static_cast<size_t>(i)].path = (L"row " + std::to_wstring(i)).c_str();
    (*kept)[static_cast<size_t>(i)].disp_name = (*kept)[static_cast<size_t>(i)].path;
    list.push_back(&(*kept)[static_cast<size_t>(i)]);
  }
  popup = std::make_unique<address_popup_t>(host.get(), &notes, false);
  record();
  RECT anchor = {200, 200, 216, 226};
  popup->popup(&anchor, list.data(), 1000, false, kept);
  kept.reset();  // the list keeps the paths alive
  // A null entry is a row that has not been made yet, so this returns the numbers of the rows that
  // have been.
  auto made = [&] {
    lock_t hold(popup->lock);
    std::vector<int> out;
    for (size_t i = 0; i < popup->rows.size(); ++i)
      if (popup->rows[i]) out.push_back(static_cast<int>(i));
    return out;
  };
  // Fast indexes for the rows in view, none for rows further than a page or two away.
  auto fast_rows_settle = [&](int first_shown) {
    // Waits for the last row in view, which lies at the far end of the walk: with 500 shown first
    // and a page of 20 that would be row 519.
    EXPECT_TRUE(run_until([&] {
      for (const std::wstring& text : loads.of("fast"))
        if (row_number(text) == first_shown + address_popup_t::max_rows - 1) return true;
      return false;
    }));
    // The thread may go on past the rows in view, so the log is read only once it has gone idle
    // and stayed quiet for a while.
    EXPECT_TRUE(run_until([&] { return popup->load_icons_fast_thread->idle.load(); }));
    settle(200);
    std::vector<int> loaded;
    for (const std::wstring& text : loads.of("fast")) loaded.push_back(row_number(text));
    return loaded;
  };
  const int page = address_popup_t::max_rows;
  std::vector<int> loaded = fast_rows_settle(0);
  // At the top there is no page above, so two are made: the one in view and the one below it.
  EXPECT_EQ(made().size(), static_cast<size_t>(2 * page));
  EXPECT_LT(*std::max_element(loaded.begin(), loaded.end()), 2 * page);

  loads.clear();
  popup->scrollbar->set_pos(500);
  loaded = fast_rows_settle(500);
  for (int row : loaded) {
    EXPECT_GE(row, 500 - page);
    EXPECT_LT(row, 500 + 2 * page);
  }
  // Rows once made are kept: the two pages from the top, plus three around row 500, namely the one
  // in view and one on each side.
  EXPECT_EQ(made().size(), static_cast<size_t>(5 * page));
  // A row far from view is made when it is asked for, from the path the list kept.
  EXPECT_STREQ(popup->row_at(900)->path.path.c_str(), L"row 900");
}

TEST_F(icon_threads, destroying_a_list_whose_thread_is_inside_a_load_waits_for_it) {
  const std::vector<path_t> paths = folders(L"wait", 3);
  popup = std::make_unique<address_popup_t>(host.get(), &notes, false);
  std::atomic<bool> entered{false}, returned{false};
  g_t::icon_load_hook = [&](const char* kind, const path_t&) {
    // The exchange lets only the first "icon" load through to the sleep; every other load returns
    // at once.
    if (std::string(kind) != "icon" || entered.exchange(true)) return;
    ::Sleep(300);
    // Set only after the sleep, so it is true after the list's destruction only if the destruction
    // waited for this load.
    returned = true;
  };
  open_popup(paths);
  ASSERT_TRUE(run_until([&] { return entered.load(); }));
  popup.reset();
  EXPECT_TRUE(returned.load());
}

// Holds the load of the first path while the bar is given a second one, so the first result
// arrives when its path is no longer shown.
TEST_F(icon_threads, the_bar_stores_only_the_shown_paths_icon_and_loads_each_path_once) {
  const std::wstring a = make_dirs(L"bar_a"), b = make_dirs(L"bar_b");
  bar = g_t::test::make_plain_bar(host.get());
  path_t pa, pb;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(pa, a.c_str()));
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(pb, b.c_str()));
  HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> held{false};
  loads.clear();
  g_t::icon_load_hook = [&](const char* kind, const path_t& p) {
    if (std::string(kind) != "icon") return;
    const std::wstring text = p.path.c_str();
    // Loads for paths other than the two under test stay out of the log, so the exact comparison
    // below holds.
    if (text != pa.path.c_str() && text != pb.path.c_str()) return;
    loads.add(kind, p);
    // Only the first load of the first path waits, and no longer than ten seconds.
    if (text == pa.path.c_str() && !held.exchange(true)) ::WaitForSingleObject(go, 10000);
  };
  ASSERT_EQ(run_op([&] { bar->set_path_async(pa); }), "done");
  ASSERT_TRUE(run_until([&] { return held.load(); }));
  // The first path's load is still held here, so the shown path changes under a running load.
  ASSERT_EQ(run_op([&] { bar->set_path_async(pb); }), "done");
  ::SetEvent(go);
  ASSERT_TRUE(run_until([&] {
    lock_t hold(bar->lock);
    return bar->icon_done;
  }));
  settle(300);
  // Exactly one load for each path, in the order they were set. The pause before it leaves room
  // for a repeated load to show up.
  EXPECT_EQ(loads.of("icon"), (std::vector<std::wstring>{pa.path.c_str(), pb.path.c_str()}));
  {
    lock_t hold(bar->lock);
    // The icon may be held as a handle or as an index above 0; either counts as a result.
    EXPECT_TRUE(bar->icon || bar->icon_idx > 0);
  }
  // Done is done, with or without a result: waking the thread again loads nothing.
  bar->load_icon_thread->wake();
  settle(300);
  EXPECT_EQ(loads.of("icon").size(), 2u);
  ::CloseHandle(go);
}

// The parent starts the child with this name and both tests ask for it to know which process they
// are in, so all uses must agree.
constexpr wchar_t icon_join_child[] = L"VELKIN_ICON_JOIN_CHILD";

// Run by the test below as a program of its own: the bar's icon thread sits in a call into this thread's
// apartment, which only this thread can serve, when the bar goes. No message is handled here once the
// thread may call, so only the join can let the call through.
TEST_F(icon_threads, child_the_bar_goes_while_its_icon_thread_calls_into_the_ui_apartment) {
  // A join that doesn't serve the call would hang the whole process, so the test runs only in a
  // child that its parent can report on.
  if (!g_t::test::is_child_run(icon_join_child)) GTEST_SKIP() << "started by its parent test";
  path_t p;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(p, make_dirs(L"join").c_str()));
  bar = g_t::test::make_plain_bar(host.get());
  g_t::test::apartment_call_t call;
  // Starts as a success code, so the failure code expected at the end can only have come from a
  // call that really finished.
  std::atomic<HRESULT> answer{S_OK};
  std::atomic<bool> called{false};
  g_t::icon_load_hook = [&](const char* kind, const path_t& at) {
    // Only the first icon load of this path makes the call, which is why exactly one question is
    // expected at the end.
    if (std::string(kind) == "icon" && g_t::same_path_text(at.path.c_str(), p.path.c_str()) && !called.exchange(true))
      answer = call.call_when_released();
  };
  ASSERT_EQ(run_op([&] { bar->set_path_async(p); }), "done");
  // This is the last wait, and the thread is still held before its call. Nothing that handles
  // messages may be put between the release and the reset, or the call could get through without
  // the join.
  ASSERT_TRUE(run_until([&] { return call.held(); }));
  call.release();
  bar.reset();  // a plain wait for the thread never serves its call: the bar's end hangs here
  EXPECT_EQ(answer, E_NOINTERFACE);
  EXPECT_EQ(call.asked(), 1);
}

// Runs the test above in a child process, selected by a name pattern ending in a wildcard. A
// rename there has to be followed here.
TEST(icon_thread_join, an_owner_goes_while_its_icon_thread_sits_in_a_call_into_the_ui_threads_apartment) {
  if (g_t::test::is_child_run(icon_join_child)) GTEST_SKIP() << "the child itself";
  // Starts as a failure, so only an exit code reported by the child can make it 0.
  DWORD code = 1;
  ASSERT_TRUE(g_t::test::run_child_tests("icon_join", icon_join_child,
                                         L"icon_threads.child_the_bar_goes_while_its_icon_thread_*", &code))
      << "the bar's end hung while its icon thread waited for the UI thread";
  EXPECT_EQ(code, 0u);
}

// A shell folder of our own that answers only the overlay question, with `value` (or fails).
class overlay_folder_t : public IShellFolder, public IShellIconOverlay {
 public:
  // A new object already counts one reference, which belongs to whoever created it.
  overlay_folder_t(HRESULT result, int value) : result_(result), value_(value) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases bring their own IUnknown. COM requires one fixed pointer for that question, so it
    // is answered through IShellFolder every time.
    if (iid == IID_IUnknown || iid == IID_IShellFolder) *out = static_cast<IShellFolder*>(this);
    else if (iid == IID_IShellIconOverlay) *out = static_cast<IShellIconOverlay*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is read into a local because the object, and its counter with it, may be gone by
    // the return.
    const long left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  // This and the other unanswered methods clear their output pointer, where they name one, before
  // failing, so a caller isn't left with an old value.
  HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE* out, ULONG*) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF, STRRET*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD* out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetOverlayIndex(PCUITEMID_CHILD, int* index) override {
    // A failing result leaves the caller's value untouched: with E_FAIL and 7, the 7 never gets
    // out.
    if (SUCCEEDED(result_)) *index = value_;
    return result_;
  }
  HRESULT STDMETHODCALLTYPE GetOverlayIconIndex(PCUITEMID_CHILD, int*) override { return E_NOTIMPL; }

 private:
  // Private, so the object can't live on the stack or be deleted from outside; Release() ends it.
  virtual ~overlay_folder_t() = default;
  // Atomic, because the folder is handed out on the loader threads.
  std::atomic<long> refs_{1};
  HRESULT result_;
  int value_;
};

TEST_F(icon_threads, wines_own_folders_give_no_overlay_which_every_owner_stores_as_looked_up_none) {
  // Whether this shell's folders answer the overlay question at all.
  path_t dir;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(dir, make_dirs(L"plain").c_str()));
  const ITEMIDLIST* child = nullptr;
  g_t::com_ptr_t<IShellFolder> folder = g_t::filesys_t::inst()->bind_parent_sf_real(&dir, &child);
  ASSERT_TRUE(folder);
  g_t::com_ptr_t<IShellIconOverlay> overlay;
  const bool answers = SUCCEEDED(folder->QueryInterface(IID_IShellIconOverlay, overlay.put_void()));
  RecordProperty("shell_folders_answer_overlays", answers ? "yes" : "no");
  // On a shell that answers, the real overlay of a folder isn't known beforehand, so there is no
  // fixed value to expect.
  if (answers) GTEST_SKIP() << "this shell answers overlays; the folder of our own below covers the rules";

  popup = std::make_unique<address_popup_t>(host.get(), &notes, false);
  open_popup({dir});
  // In the list 0 means "not looked up yet", so the wait is for any other value; -1 then means
  // "looked up, none".
  ASSERT_TRUE(run_until([&] {
    lock_t hold(popup->lock);
    return !popup->rows.empty() && popup->rows[0]->overlay_index != 0;
  }));
  lock_t hold(popup->lock);
  EXPECT_EQ(popup->rows[0]->overlay_index, -1);
}

TEST_F(icon_threads, overlay_values_are_stored_by_each_owners_rule) {
  struct case_t {
    HRESULT result;
    int value;
    // The value each owner is expected to store for this answer.
    int tree, popup, bar;
  };
  path_t dir;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(dir, make_dirs(L"marked").c_str()));
  bar = g_t::test::make_plain_bar(host.get());
  popup = std::make_unique<address_popup_t>(host.get(), &notes, false);
  open(base);
  tree_quiet();
  // Overlay 3 is stored as it is by all three. For 0 and for a failure the list stores -1, since 0
  // there means "not looked up", while the tree and the bar store 0 and tell by a separate flag
  // that the lookup is done.
  for (const case_t c : {case_t{S_OK, 3, 3, 3, 3}, case_t{S_OK, 0, 0, -1, 0}, case_t{E_FAIL, 7, 0, -1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.result << " " << c.value);
    // Captures the case by value, because a loader thread may call the hook after this round's
    // variable is gone.
    g_t::icon_bind_hook = [c](path_t& p, const ITEMIDLIST** child) {
      // The child is the last item inside the path's own identifier list, not a copy, so it is
      // valid only as long as that list. A path without a list gives null.
      if (child) *child = p.get_idl() ? ::ILFindLastID(p.get_idl()) : nullptr;
      g_t::com_ptr_t<IShellFolder> out;
      // attach() takes over the reference the new folder starts with, so none is added here.
      out.attach(new overlay_folder_t(c.result, c.value));
      return out;
    };
    // The tree: every shown row looks its overlay up again.
    {
      lock_t hold(g_t::cs_t::inst());
      // Only the flag is reset; the old overlay value stays until the next lookup, so the wait
      // below has to look at the flag.
      for (auto* item : view->flat_list) item->overlay_loaded = 0;
    }
    view->wake_icon_threads();
    ASSERT_TRUE(run_until([&] {
      lock_t hold(g_t::cs_t::inst());
      for (auto* item : view->disp_list)
        if (item && !item->overlay_loaded) return false;
      return true;
    }));
    {
      lock_t hold(g_t::cs_t::inst());
      // Pseudo roots have no identifier list to ask about.
      for (auto* item : view->disp_list)
        if (item && item->path.get_idl()) {
          EXPECT_EQ(item->overlay_index, c.tree);
        }
    }
    // The list.
    popup->close();
    open_popup({dir});
    ASSERT_TRUE(run_until([&] {
      lock_t hold(popup->lock);
      return !popup->rows.empty() && popup->rows[0]->overlay_index != 0;
    }));
    {
      lock_t hold(popup->lock);
      EXPECT_EQ(popup->rows[0]->overlay_index, c.popup);
    }
    // The bar.
    ASSERT_EQ(run_op([&] { bar->set_path_async(dir); }), "done");
    // Waits on the flag and not on the value, because 0 is a valid result for the bar.
    ASSERT_TRUE(run_until([&] {
      lock_t hold(bar->lock);
      return bar->overlay_done;
    }));
    lock_t hold(bar->lock);
    EXPECT_EQ(bar->overlay_idx, c.bar);
  }
}

TEST_F(icon_threads, screenshot_of_a_tree_and_an_open_list_with_their_icons) {
  const std::vector<path_t> paths = folders(L"shot", 8);
  open(base + L"\\shot");
  tree_quiet();
  popup = std::make_unique<address_popup_t>(host.get(), &notes, false);
  open_popup(paths);
  // A row counts as loaded with a handle or with an index above 0.
  ASSERT_TRUE(run_until([&] {
    lock_t hold(popup->lock);
    for (auto* row : popup->rows)
      if (!row->icon && row->icon_index <= 0) return false;
    return true;
  }));
  // Loaded icons are not yet painted ones, so the windows get time to draw before the capture.
  settle(400);
  RECT tree_rc, list_rc, area;
  ::GetWindowRect(frame->hwnd(), &tree_rc);
  ::GetWindowRect(popup->hwnd(), &list_rc);
  ::UnionRect(&area, &tree_rc, &list_rc);
  // The captured area is the smallest rectangle around both windows, so one picture shows the tree
  // and the list.
  const g_t::test::capture_t shot = g_t::test::capture_screen(area);
  EXPECT_TRUE(shot.save_bmp(g_t::get_module_dir() + L"navigation_icons.bmp"));
  // Every shown row has its real icon, not only the fast one.
  lock_t hold(g_t::cs_t::inst());
  for (auto* item : view->disp_list)
    if (item) {
      // Rows that use their type's icon are let through, as they never load one of their own.
      EXPECT_TRUE(item->icon_by_type || item->icon_size == view->text_height);
    }
}

}  // namespace
