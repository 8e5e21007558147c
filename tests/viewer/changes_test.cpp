// The image viewer's view after renames in the shell and edits of the playlist, on generated folders:
// Wine delivers only explicit notifications, so the tests hand the view the event records the
// notifier would.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/base/cs.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/viewer/open_support.h"
#include "viewer/view/viewer_view.h"

namespace {

using g_t::test::viewer_open_test_t;
using names_t = std::vector<std::wstring>;

// Fixture that keeps the two halves of a rename apart: rename() touches the disk alone and tell()
// hands the view an event, so a test that needs both calls both, the disk first.
class viewer_changes : public viewer_open_test_t {
 protected:
  // The event the notifier would give for `code` with the two file-system paths.
  void tell(LONG code, const std::wstring& from, const std::wstring& to = L"") {
    // Zeroed first, so the fields not filled in below stay zero. An empty `to`, as for events with
    // one path, leaves path2 an empty string.
    g_t::change_notify_t::cn_event_t ev = {};
    ev.event = code;
    ::lstrcpynW(ev.path1, from.c_str(), g_t::change_notify_t::path_capacity);
    ::lstrcpynW(ev.path2, to.c_str(), g_t::change_notify_t::path_capacity);
    view()->on_shell_change(&ev);
  }
  // Copies the texts while the view's lock is held, so the result can be compared later without it
  // and kept as a "before" picture.
  std::vector<std::wstring> page_texts() const {
    std::vector<std::wstring> out;
    g_t::lock_t l(view()->lock);
    for (auto* item : view()->items) out.push_back(item->path.path.c_str());
    return out;
  }
  void rename(const std::wstring& from, const std::wstring& to) {
    // A failed ASSERT leaves this helper alone, not the calling test; the test goes on with the
    // failure recorded.
    ASSERT_TRUE(::MoveFileW(full(from).c_str(), full(to).c_str()));
  }
};

TEST_F(viewer_changes, a_renamed_picture_stays_on_screen_under_its_new_name) {
  files({L"book\\a.png", L"book\\b.png", L"book\\c.png"});
  ASSERT_EQ(open(L"book\\b.png"), "done");
  ASSERT_EQ(current(), L"b.png");
  const int page = view()->page;
  {
    g_t::lock_t l(view()->lock);
    // Asked for once before the rename, so that a value kept from the old name would show up in
    // the comparison at the end.
    view()->items[page]->get_unique_path();
  }
  rename(L"book\\b.png", L"book\\B2.png");
  tell(SHCNE_RENAMEITEM, full(L"book\\b.png"), full(L"book\\B2.png"));
  EXPECT_EQ(view()->page, page);
  EXPECT_EQ(current(), L"B2.png");
  EXPECT_EQ(page_texts(), (names_t{text_of(L"book\\a.png"), text_of(L"book\\B2.png"), text_of(L"book\\c.png")}));
  g_t::viewer_view_t::item_t* item = view()->items[page];
  EXPECT_EQ(std::wstring(item->path.get_fs_path()), full(L"book\\B2.png"));
  // The expected value is worked out anew from the item's present path, which the line before has
  // shown to carry the new name.
  EXPECT_EQ(std::wstring(item->get_unique_path()), g_t::filesys_t::inst()->get_unique_path(&item->path))
      << "the unique path follows the new name";
  EXPECT_EQ(opened(), L"book");
}

TEST_F(viewer_changes, a_renamed_folder_keeps_the_page_and_moves_every_page_along) {
  files({L"shelf\\book\\a.png", L"shelf\\book\\b.png", L"shelf\\book\\c.png"});
  ASSERT_EQ(open(L"shelf\\book"), "done");
  // Moves to the last of the pages 0 to 2, so a view that went back to its first page after the
  // rename would be noticed.
  view()->set_page(2, false, false);
  rename(L"shelf\\book", L"shelf\\volume");
  tell(SHCNE_RENAMEFOLDER, full(L"shelf\\book"), full(L"shelf\\volume"));
  EXPECT_EQ(view()->page, 2);
  EXPECT_EQ(shown_folder(), L"shelf\\volume");
  EXPECT_EQ(opened(), L"shelf\\volume");
  EXPECT_EQ(page_texts(), (names_t{text_of(L"shelf\\volume\\a.png"), text_of(L"shelf\\volume\\b.png"),
                                   text_of(L"shelf\\volume\\c.png")}));
  EXPECT_EQ(std::wstring(view()->items[2]->path.get_fs_path()), full(L"shelf\\volume\\c.png"));

  // The folder above: the same.
  rename(L"shelf", L"rack");
  // The event names a folder above the shown one. Just the leading part of each path changes:
  // shelf\volume\a.png becomes rack\volume\a.png, built on the result of the first rename.
  tell(SHCNE_RENAMEFOLDER, full(L"shelf"), full(L"rack"));
  EXPECT_EQ(shown_folder(), L"rack\\volume");
  EXPECT_EQ(std::wstring(view()->items[0]->path.get_fs_path()), full(L"rack\\volume\\a.png"));
  EXPECT_EQ(view()->page, 2);
}

TEST_F(viewer_changes, other_events_and_a_playlist_folder_change_nothing) {
  files({L"book\\a.png", L"book\\b.png", L"other\\b.png"});
  ASSERT_EQ(open(L"book"), "done");
  const names_t before = page_texts();
  struct row_t {
    LONG code;
    std::wstring from, to;
  };
  const row_t rows[] = {
      {SHCNE_DELETE, full(L"book\\a.png"), L""},
      {SHCNE_CREATE, full(L"book\\z.png"), L""},
      {SHCNE_UPDATEDIR, full(L"book"), L""},
      {SHCNE_RENAMEITEM, full(L"other\\b.png"), full(L"other\\c.png")},  // the same name elsewhere
  };
  // Nothing on the disk changes for these rows; the view gets the event alone. In the last row the
  // file name equals that of a page, but its folder does not.
  for (const row_t& row : rows) {
    tell(row.code, row.from, row.to);
    EXPECT_EQ(page_texts(), before) << row.code;
  }

  // A set of paths shows a playlist folder: a rename of one of its files leaves it alone.
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  if (!fs->pl_root) fs->init_playlist();
  g_t::path_t a = make(L"book\\a.png"), b = make(L"book\\b.png"), c = make(L"other\\b.png");
  g_t::viewer_view_t* v = view();
  // Three files from two folders, given as one set; the paths are captured by reference and must
  // outlive the operation run_op waits for.
  ASSERT_EQ(run_op([v, &a, &b, &c] {
              g_t::path_t* list[] = {&a, &b, &c};
              v->set_paths_async(list, 3);
            }),
            "done");
  // Without this the check below would say nothing about playlist folders.
  ASSERT_TRUE(v->folder.is_pl_item);
  const names_t set = page_texts();
  rename(L"book\\b.png", L"book\\b2.png");
  // The same kind of event as in the first test, where the page took the new name; here the texts
  // must stay.
  tell(SHCNE_RENAMEITEM, full(L"book\\b.png"), full(L"book\\b2.png"));
  EXPECT_EQ(page_texts(), set);
}

TEST_F(viewer_changes, a_playlist_edit_remakes_only_the_entries_whose_count_moved) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  if (!fs->pl_root) fs->init_playlist();
  files({L"a\\1.png", L"b\\2.png", L"c\\3.png"});
  g_t::path_t p1 = make(L"a\\1.png"), p2 = make(L"b\\2.png"), p3 = make(L"c\\3.png");
  g_t::viewer_view_t* v = view();
  ASSERT_EQ(run_op([v, &p1, &p2, &p3] {
              g_t::path_t* list[] = {&p1, &p2, &p3};
              v->set_paths_async(list, 3);
            }),
            "done");
  ASSERT_EQ(v->items.size(), 3u);
  // Marks that only a remade path loses.
  {
    g_t::lock_t l(v->lock);
    for (auto* item : v->items) {
      ASSERT_TRUE(item->path.is_pl_item);
      // Overwrites the display name with a text no file here has. A path made again from its entry
      // gets its proper name back, so a lost mark shows which paths were remade.
      item->path.disp_name = L"kept";
    }
    v->folder.disp_name = L"kept";
  }
  // First with no count moved: each entry and the folder must keep its mark.
  v->on_update_playlist();
  for (auto* item : v->items) EXPECT_EQ(std::wstring(item->path.disp_name.c_str()), L"kept");
  EXPECT_EQ(std::wstring(v->folder.disp_name.c_str()), L"kept");

  g_t::pl_item_t* second = v->items[1]->path.pl_item;
  {
    g_t::lock_t l(fs->cs);
    // Raises the count and changes nothing else in the entry, so the remake that follows can come
    // from the count alone. The playlist's own lock is held for it, not the view's.
    ++second->change_count;
  }
  v->on_update_playlist();
  EXPECT_EQ(std::wstring(v->items[0]->path.disp_name.c_str()), L"kept");
  EXPECT_NE(std::wstring(v->items[1]->path.disp_name.c_str()), L"kept");
  EXPECT_EQ(v->items[1]->path.pl_item, second);
  // The item has noted the count it was remade for. The pointer checked above shows that the new
  // path still refers to the same entry.
  EXPECT_EQ(v->items[1]->pl_change, static_cast<int32_t>(second->change_count));
  EXPECT_EQ(std::wstring(v->items[2]->path.disp_name.c_str()), L"kept");
  EXPECT_EQ(std::wstring(v->folder.disp_name.c_str()), L"kept");
}

}  // namespace
