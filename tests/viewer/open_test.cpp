// Opening paths in the viewer on generated folder trees: folders, picture files, the subfolder read
// last, the ancestor shortcut, failures that leave the view alone, the folder walk and sets of paths, and
// the pane's address bar following the openings.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/support/ui_test_support.h"
#include "tests/viewer/open_support.h"
#include "viewer/open/file_list_link.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/viewer_view.h"

namespace {

using g_t::test::viewer_open_test_t;
using names_t = std::vector<std::wstring>;

// Opens paths in a viewer pane on generated folder trees and checks the shown folder, the opened
// path and the current page. These can differ: opening a folder may show a subfolder, while the
// opened path stays as asked and bounds the automatic walk. Leaving a folder files its position in
// the global cursor memory, which later openings use to resume. Other tests follow sets of paths
// into the playlist, the keys of the memory, and the address bar, whose history keeps opened
// paths.
class viewer_open : public viewer_open_test_t {};

TEST_F(viewer_open, a_folder_shows_its_pictures_in_natural_order) {
  // Order by plain text would put 10.png before 2.png. The text file and the picture in the
  // subfolder must not appear, since the folder has pictures of its own.
  files({L"10.png", L"2.png", L"1.png", L"note.txt", L"sub\\x.png"});
  ASSERT_EQ(open(L""), "done");
  EXPECT_EQ(pages(), (names_t{L"1.png", L"2.png", L"10.png"}));
  EXPECT_EQ(current(), L"1.png");
  EXPECT_EQ(shown_folder(), L"");
  EXPECT_EQ(opened(), L"");
}

// A folder of subfolders shows the first one with pictures, down to four levels below it.
TEST_F(viewer_open, only_subfolders_show_the_first_with_pictures_up_to_four_levels_down) {
  struct case_t {
    const char* label;
    names_t tree;
    const wchar_t* folder;  // shown, or null when the opening fails
  } cases[] = {
      {"first with pictures", {L"t\\a\\", L"t\\b\\p.png", L"t\\c\\q.png"}, L"t\\b"},
      {"four levels down", {L"t\\a\\b\\c\\d\\p.png"}, L"t\\a\\b\\c\\d"},
      {"five levels down", {L"t\\a\\b\\c\\d\\e\\p.png"}, nullptr},
      {"no pictures at all", {L"t\\a\\note.txt"}, nullptr},
  };
  files({L"before\\0.png"});
  for (const case_t& c : cases) {
    // Starting from a known folder lets a failed opening be seen to leave the folder, the pages
    // and the opened path as they were.
    ASSERT_EQ(open(L"before"), "done") << c.label;
    // The cases share the name t, so the tree of the case before must go first. Counted from t,
    // the folder d is four levels down and is found, while e is the fifth and is not.
    g_t::test::remove_tree(full(L"t"));
    files(c.tree);
    EXPECT_EQ(open(L"t"), c.folder ? "done" : "failed") << c.label;
    EXPECT_EQ(shown_folder(), c.folder ? c.folder : L"before") << c.label;
    if (!c.folder) {
      EXPECT_EQ(pages(), names_t{L"0.png"}) << c.label;
      EXPECT_EQ(opened(), L"before") << c.label;
    }
  }
}

TEST_F(viewer_open, a_picture_file_starts_on_itself_in_the_file_lists_order_when_sorted_by_a_column) {
  files({L"10.png", L"2.png", L"1.png", L"x.txt"});
  struct case_t {
    const char* label;
    bool list_shows_folder, sorted_by_column;
    names_t expected;
  } cases[] = {
      {"no file list", false, false, {L"1.png", L"2.png", L"10.png"}},
      {"file list unsorted", true, false, {L"1.png", L"2.png", L"10.png"}},
      {"file list sorted by a column", true, true, {L"10.png", L"x.txt", L"2.png", L"1.png"}},
  };
  std::vector<g_t::path_t> list_items = {make(L"10.png"), make(L"x.txt"), make(L"2.png"), make(L"1.png")};
  const std::wstring folder = text_of(L"");
  for (const case_t& c : cases) {
    // The callback refers to locals of the loop and the test, so it is replaced in each round and
    // removed after the last one.
    g_t::file_list_link_t::current = [&](g_t::file_list_link_t* out) {
      out->folder = c.list_shows_folder ? folder.c_str() : L"C:\\elsewhere";
      out->count = static_cast<int>(list_items.size());
      out->item = [&](int i) { return &list_items[i]; };
      out->sorted_by_column = c.sorted_by_column;
      return true;
    };
    ASSERT_EQ(open(L"2.png"), "done") << c.label;
    names_t want = c.expected;
    // The text file has a place in the file list but makes no page: 10, x, 2, 1 in the list
    // becomes 10, 2, 1 in the viewer.
    want.erase(std::remove(want.begin(), want.end(), L"x.txt"), want.end());
    EXPECT_EQ(pages(), want) << c.label;
    EXPECT_EQ(current(), L"2.png") << c.label;
    EXPECT_EQ(shown_folder(), L"") << c.label;
  }
  g_t::file_list_link_t::current = nullptr;
  EXPECT_EQ(open(L"x.txt"), "failed") << "a file that is no picture";
}

TEST_F(viewer_open, mode_0_resumes_in_the_subfolder_read_last_and_modes_1_and_2_do_not) {
  files({L"top\\own.png", L"top\\s1\\a.png", L"top\\s2\\b.png", L"other\\c.png"});
  for (int mode : {0, 1, 2}) {
    ASSERT_EQ(open(L"top\\s2"), "done");
    // Moving to a folder outside top files s2 as read last. It also keeps the ancestor shortcut
    // out of the test, which would apply if s2 were still on show when top is opened.
    ASSERT_EQ(open(L"other"), "done");
    ASSERT_EQ(open(L"top", mode), "done") << mode;
    EXPECT_EQ(shown_folder(), mode == 0 ? L"top\\s2" : L"top") << mode;
    EXPECT_EQ(opened(), L"top") << mode;
  }
}

// "C:\A" is no folder above "C:\AB\x": only a folder followed by a backslash or the end counts.
TEST_F(viewer_open, an_ancestor_in_mode_0_changes_only_the_opened_path) {
  files({L"A\\a.png", L"A\\s\\s.png", L"AB\\x\\x.png"});
  ASSERT_EQ(open(L"A\\s"), "done");
  ASSERT_EQ(open(L"A"), "done");
  EXPECT_EQ(shown_folder(), L"A\\s");
  EXPECT_EQ(opened(), L"A");
  EXPECT_EQ(pages(), names_t{L"s.png"});

  ASSERT_EQ(open(L"AB\\x"), "done");
  // AB\x is on show and "A" is a prefix of its text. If that counted as an ancestor, the shown
  // folder would stay AB\x instead of changing to the remembered A\s.
  ASSERT_EQ(open(L"A"), "done");
  EXPECT_EQ(shown_folder(), L"A\\s") << "the subfolder read last, not the ancestor shortcut";
  ASSERT_EQ(open(L"AB\\x"), "done");
  // Mode 2 neither takes the ancestor shortcut nor resumes, so the pictures of A itself are shown.
  ASSERT_EQ(open(L"A", 2), "done");
  EXPECT_EQ(shown_folder(), L"A");
}

TEST_F(viewer_open, a_cancelled_or_late_opening_changes_nothing) {
  files({L"first\\1.png", L"first\\2.png", L"deep\\a\\p.png"});
  ASSERT_EQ(open(L"first"), "done");
  // Page 1 is chosen because an opening starts at page 0 by default, so an opening that did take
  // effect would be noticed.
  view()->set_page(1, false, false);
  g_t::path_t deep = make(L"deep");
  g_t::viewer_view_t* v = view();
  // The operation has returned at its first wait and is still running here, which leaves room to
  // cancel it before the loop lets it go on.
  auto result = start_op([v, deep] { v->set_path_async(deep, 0, true, nullptr, 0); });
  {
    g_t::wid_scope_t scope(0);
    g_t::cancel_other_a_sync(1, 0);
  }
  EXPECT_EQ(wait_op(result), "cancelled");
  EXPECT_EQ(shown_folder(), L"first");
  EXPECT_EQ(current(), L"2.png");

  // The last argument is a point in time. One millisecond ago has already passed, so the opening
  // fails, while the 0 passed elsewhere sets no such limit.
  EXPECT_EQ(run_op([v, deep] { v->set_path_async(deep, 0, true, nullptr, ::timeGetTime() - 1); }), "failed");
  EXPECT_EQ(shown_folder(), L"first");
  EXPECT_EQ(opened(), L"first");
  EXPECT_EQ(pages(), (names_t{L"1.png", L"2.png"}));
}

TEST_F(viewer_open, an_automatic_walk_stays_in_the_opened_path_and_the_command_walks_on) {
  files({L"book\\s1\\a.png", L"book\\s2\\b.png", L"next\\c.png"});
  g_t::viewer_view_t* v = view();
  ASSERT_EQ(open(L"book"), "done");
  EXPECT_EQ(shown_folder(), L"book\\s1");
  EXPECT_EQ(run_op([v] { v->next_dir_async(true, true); }), "done");
  EXPECT_EQ(shown_folder(), L"book\\s2");
  // s2 is the last folder within book, so the automatic walk stays there. It still ends as done,
  // and only the latch tells that the end was reached.
  EXPECT_EQ(run_op([v] { v->next_dir_async(true, true); }), "done");
  EXPECT_EQ(shown_folder(), L"book\\s2");
  EXPECT_TRUE(v->folder_steps[0]) << "the end of the opened path is latched";
  EXPECT_EQ(run_op([v] { v->next_dir_async(false, false); }), "done");
  EXPECT_EQ(shown_folder(), L"next") << "the next-folder command leaves the opened path";
  EXPECT_FALSE(v->folder_steps[0]) << "a new path clears the latch";
}

TEST_F(viewer_open, back_from_a_first_subfolder_shows_the_parents_last_file_on_its_last_page) {
  files({L"p\\1.png", L"p\\2.png", L"p\\3.png", L"p\\sub\\a.png", L"p\\sub\\b.png"});
  g_t::viewer_view_t* v = view();
  ASSERT_EQ(open(L"p\\sub"), "done");
  EXPECT_EQ(run_op([v] { v->prev_dir_async(true, true); }), "done");
  EXPECT_EQ(shown_folder(), L"p\\sub") << "the opened path stops the automatic walk";
  ASSERT_EQ(open(L"p"), "done");  // the ancestor shortcut widens the opened path
  EXPECT_EQ(run_op([v] { v->prev_dir_async(true, true); }), "done");
  EXPECT_EQ(shown_folder(), L"p");
  // Walking back arrives at the end of the folder: p has the pages 0 to 2, so 3.png on page 2 is
  // shown and not the first picture.
  EXPECT_EQ(current(), L"3.png");
  EXPECT_EQ(v->page, 2);
}

TEST_F(viewer_open, three_paths_make_a_viewer_temp_node_and_one_path_opens_directly) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  // The file system object is shared by the tests of one run, so the playlist root is made only
  // when it is not there yet.
  if (!fs->pl_root) fs->init_playlist();
  files({L"a\\1.png", L"b\\2.png", L"c\\3.png"});
  g_t::path_t p1 = make(L"a\\1.png"), p2 = make(L"b\\2.png"), p3 = make(L"c\\3.png");
  g_t::viewer_view_t* v = view();
  auto count_temp_nodes = [fs] {
    g_t::lock_t l(fs->cs);
    int n = 0;
    for (g_t::pl_item_t* child : fs->pl_root->children)
      if (std::wstring(child->name.c_str()) == L"viewer temp") ++n;
    return n;
  };
  // Nodes of earlier openings may still be there, so the test compares with the count before and
  // not with a fixed number.
  const int before = count_temp_nodes();
  EXPECT_EQ(run_op([v, &p1, &p2, &p3] {
              g_t::path_t* list[] = {&p1, &p2, &p3};
              v->set_paths_async(list, 3);
            }),
            "done");
  EXPECT_EQ(count_temp_nodes(), before + 1);
  ASSERT_EQ(v->temp_items.size(), 1u);
  {
    g_t::lock_t l(fs->cs);
    EXPECT_EQ(v->temp_items[0]->children_size(), 4) << "three entries and the placeholder";
  }
  EXPECT_EQ(pages(), (names_t{L"1.png", L"2.png", L"3.png"}));
  // With a start position of 0, rfind looks at the beginning only, so the result is 0 exactly when
  // the text starts with the playlist prefix.
  EXPECT_EQ(std::wstring(v->folder.path.c_str()).rfind(L"<Playlist>", 0), 0u);

  EXPECT_EQ(run_op([v, &p2] {
              g_t::path_t* list[] = {&p2};
              v->set_paths_async(list, 1);
            }),
            "done");
  // A single path takes the direct way: the picture's folder is shown under its real path and no
  // node is added.
  EXPECT_EQ(shown_folder(), L"b");
  EXPECT_EQ(count_temp_nodes(), before + 1);
  EXPECT_EQ(run_op([v] { v->set_paths_async(nullptr, 0); }), "failed");
}

}  // namespace

namespace {

// Gives the shown pages known portrait sizes, so the spread decision can tell where the last spread is.
void portrait_sizes(g_t::viewer_view_t* v) {
  // The loaders are stopped, so no size would become known by itself. The decision whether two
  // pages make a spread needs these sizes in auto mode.
  g_t::lock_t l(v->lock);
  for (g_t::viewer_view_t::item_t* item : v->items) {
    item->size_known = true;
    item->header.biWidth = item->full_width = 600;
    item->header.biHeight = item->full_height = 800;
  }
}

// Copies the keys out under the lock and in the store's order, in which the folder left last comes
// first.
std::vector<std::wstring> memory_keys() {
  std::vector<std::wstring> keys;
  g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
  for (auto* e : g_t::viewer_view_t::get_cursor_memory()) keys.push_back(e->folder_key);
  return keys;
}

TEST_F(viewer_open, leaving_a_b_a_puts_a_first_with_one_entry_each) {
  files({L"A\\1.png", L"B\\1.png"});
  ASSERT_EQ(open(L"A"), "done");
  ASSERT_EQ(open(L"B"), "done");
  ASSERT_EQ(open(L"A"), "done");
  // Leaving A gives [A] and leaving B gives [B, A]. Filing A again must move its entry to the
  // front, giving [A, B], and not add a second one.
  view()->set_to_cursor_memory();  // as closing the window does
  EXPECT_EQ(memory_keys(), (names_t{text_of(L"A"), text_of(L"B")}));
}

TEST_F(viewer_open, a_folder_reopens_where_it_was_left_or_at_page_0_when_left_at_its_end) {
  files({L"A\\1.png", L"A\\2.png", L"A\\3.png", L"B\\1.png"});
  struct case_t {
    const char* label;
    int page_mode, page;
    const wchar_t* reopened_at;
  } cases[] = {
      {"inside", g_t::page_mode_single, 1, L"2.png"},
      {"on the last page", g_t::page_mode_single, 2, L"1.png"},
      {"on the last spread", g_t::page_mode_spread, 1, L"1.png"},
  };
  for (const case_t& c : cases) {
    run->options(c.page_mode);
    ASSERT_EQ(open(L"A"), "done") << c.label;
    // The sizes are set after the opening, since they belong to the page items that the opening
    // made. In spread mode page 1 is shown together with page 2, the last one, so the folder
    // counts as read to its end and reopens at page 0.
    portrait_sizes(view());
    view()->set_page(c.page, false, false);
    ASSERT_EQ(open(L"B"), "done") << c.label;
    ASSERT_EQ(open(L"A"), "done") << c.label;
    EXPECT_EQ(current(), c.reopened_at) << c.label;
  }
}

TEST_F(viewer_open, the_remembered_file_is_found_by_name_after_files_were_added) {
  files({L"A\\1.png", L"A\\2.png", L"A\\3.png", L"B\\1.png"});
  ASSERT_EQ(open(L"A"), "done");
  view()->set_page(1, false, false);
  ASSERT_EQ(open(L"B"), "done");
  files({L"A\\0.png", L"A\\1b.png", L"A\\0a.png"});
  ASSERT_EQ(open(L"A"), "done");
  EXPECT_EQ(current(), L"2.png");
  // The entry was filed at index 1. Three new files sort before 2.png, so it now stands at 4, and
  // going by the index alone would show another picture.
  EXPECT_EQ(view()->page, 4);

  // An entry read from the file has index 0: the whole list is searched.
  {
    g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
    for (auto* e : g_t::viewer_view_t::get_cursor_memory()) e->index = 0;
  }
  ASSERT_EQ(open(L"B"), "done");
  ASSERT_EQ(open(L"A"), "done");
  EXPECT_EQ(current(), L"2.png");
}

// Searches reach a folder under "<Everything>\query\": the query is left out of the key, so every
// search reaching the folder shares its entry.
TEST(viewer_memory_key, a_search_result_is_filed_without_its_query) {
  struct case_t {
    int kind;
    const wchar_t* text;
    const wchar_t* key;
  } cases[] = {
      {0, L"C:\\comics\\vol 2", L"C:\\comics\\vol 2"},
      {3, L"<Everything>\\tokyo\\C:\\comics\\vol 2", L"<Everything>\\C:\\comics\\vol 2"},
      {3, L"<Everything>\\vol 2 -x\\C:\\comics\\vol 2", L"<Everything>\\C:\\comics\\vol 2"},
      {2, L"<Everything>\\tokyo", L"<Everything>"},
      {1, L"<Everything>", L"<Everything>"},
  };
  // The part between the first and the second backslash is the query:
  // "<Everything>\tokyo\C:\comics\vol 2" loses "tokyo\". A text that ends with its query keeps
  // only "<Everything>", and a plain folder stays unchanged.
  for (const case_t& c : cases) {
    g_t::path_t p;
    p.kind = c.kind;
    p.path = c.text;
    EXPECT_EQ(g_t::viewer_view_t::memory_key(p), c.key) << c.kind;
  }
}

// The bar's back and forward buttons send the pane these commands; the pane answers in an operation.
TEST_F(viewer_open, the_address_bar_shows_the_folder_marks_the_opened_path_and_its_steps_return_to_it) {
  files({L"one\\a.png", L"two\\sub\\b.png"});
  g_t::address_window_t* bar = run->pane->address_window.get();
  ASSERT_EQ(open(L"one"), "done");
  ASSERT_EQ(open(L"two"), "done");
  ASSERT_EQ(shown_folder(), L"two\\sub");
  EXPECT_EQ(std::wstring(bar->path.path.c_str()), text_of(L"two\\sub"));
  // The bar shows the folder on display, but its history records what was opened: two, not
  // two\sub.
  ASSERT_EQ(bar->history.size(), 2u);
  EXPECT_EQ(std::wstring(bar->history[0]->root_path.path.c_str()), text_of(L"one"));
  EXPECT_EQ(std::wstring(bar->history[1]->root_path.path.c_str()), text_of(L"two"));

  // The opened path's segment is drawn marked; its subfolder's is not.
  const int n = static_cast<int>(bar->items.size());
  // The segments run from the desktop down, so the last one is two\sub, the one before it is two,
  // and n - 3 is the sandbox folder.
  ASSERT_EQ(bar->items[n - 2]->path_text, text_of(L"two"));
  // (Read from the bar's buffer: the view may cover the bar on screen.)
  ::SetWindowPos(bar->hwnd(), nullptr, 0, 0, 900, bar->get_height(), SWP_NOZORDER | SWP_NOACTIVATE);
  ::SendMessageW(bar->hwnd(), WM_PAINT, 0, 0);
  RECT area;
  bar->get_address_rect(&area);
  const g_t::test::capture_t shot = g_t::test::capture_dc(bar->back_dc.dc.get(), area.right - area.left, area.bottom);
  auto corner = [&](int index) {
    RECT cell;
    bar->get_rect(g_t::address_window_t::hit_item, index, &cell);
    // The captured picture begins at the address area's left edge, so the cell's position is made
    // relative to it. One pixel further in avoids the cell's border.
    return shot.at(cell.left - area.left + 1, cell.top + 1);
  };
  // The marked segment is compared with the neighbours on both sides. These must match each other,
  // or the difference would prove nothing about the mark.
  EXPECT_NE(corner(n - 2), corner(n - 1));
  EXPECT_EQ(corner(n - 1), corner(n - 3));

  // Back and forward show the entries again with their opened paths.
  auto step = [&](int command, int index) {
    ::SendMessageW(run->pane->hwnd(), WM_COMMAND, command, 0);
    // The command only starts an operation, so messages are pumped until the history index
    // arrives, for at most 10 seconds. The short pump afterwards handles what is still in the
    // queue.
    const DWORD start = ::GetTickCount();
    while (bar->hist_idx != index && ::GetTickCount() - start < 10000) g_t::test::pump_messages(20);
    g_t::test::pump_messages(50);
  };
  step(g_t::address_window_t::viewer_back, 0);
  EXPECT_EQ(bar->hist_idx, 0);
  EXPECT_EQ(shown_folder(), L"one");
  EXPECT_EQ(opened(), L"one");
  step(g_t::address_window_t::viewer_forward, 1);
  EXPECT_EQ(bar->hist_idx, 1);
  EXPECT_EQ(shown_folder(), L"two\\sub");
  EXPECT_EQ(opened(), L"two");
  EXPECT_EQ(bar->history.size(), 2u) << "steps record nothing";
}

}  // namespace
