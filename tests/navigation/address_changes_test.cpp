// The address bar as a drop target and a drag source, and its shown path, segments, title and history
// following folder renames (through the change notifier), media events and renamed playlists.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "navigation/address_window.h"
#include "tests/navigation/tree_support.h"

namespace {

using g_t::address_window_t;
using g_t::path_t;
using hit_t = address_window_t::hit_t;

class address_changes : public g_t::test::tree_test_t {
 protected:
  void SetUp() override {
    tree_test_t::SetUp();
    bar = g_t::test::make_plain_bar(host.get());
    ::SetWindowPos(bar->hwnd(), HWND_TOP, 0, 0, 800, bar->get_height(), SWP_NOACTIVATE);
  }
  void TearDown() override {
    g_t::address_drag_out_hook = nullptr;
    settle();
    bar.reset();
    tree_test_t::TearDown();
  }
  void show_text(const std::wstring& text) {
    path_t p;
    ASSERT_TRUE(g_t::filesys_t::inst()->make_path(p, text.c_str()));
    ASSERT_EQ(run_op([&] { bar->set_path_async(p); }), "done");
  }
  std::wstring shown() {
    g_t::lock_t hold(bar->lock);
    return bar->path.path.c_str();
  }
  std::vector<std::wstring> names() const {
    std::vector<std::wstring> out;
    for (const auto& item : bar->items) out.push_back(item->name);
    return out;
  }
  std::vector<std::wstring> history() const {
    std::vector<std::wstring> out;
    for (const auto& e : bar->history) out.push_back(e->path.path.c_str());
    return out;
  }
  // The client x in the middle of a part (the icon has no cell of its own).
  int x_of(hit_t hit, int index) const {
    if (hit == hit_t::hit_icon) {
      RECT area;
      bar->get_address_rect(&area);
      return area.left + bar->margin + bar->text_height / 2;
    }
    RECT rc;
    bar->get_rect(hit, index, &rc);
    return (rc.left + rc.right) / 2;
  }
  POINT screen_of(hit_t hit, int index) const {
    POINT p = {x_of(hit, index), bar->get_height() / 2};
    ::ClientToScreen(bar->hwnd(), &p);
    return p;
  }
  std::unique_ptr<address_window_t> bar;
};

TEST_F(address_changes, a_drag_over_the_bar_offers_the_icons_or_a_segments_path_and_nothing_elsewhere) {
  show_text(make_dirs(L"drop\\inner"));
  const int last = static_cast<int>(bar->items.size()) - 1;
  RECT area;
  bar->get_address_rect(&area);
  POINT free_space = {area.right - 5, bar->get_height() / 2};
  ::ClientToScreen(bar->hwnd(), &free_space);
  struct case_t {
    const char* what;
    POINT at;
    const path_t* offered;
    int highlight;
  };
  for (const case_t& c : {case_t{"segment", screen_of(hit_t::hit_item, last - 1), &bar->items[last - 1]->get_path(), last - 1},
                          case_t{"free space", free_space, nullptr, -2},
                          case_t{"icon", screen_of(hit_t::hit_icon, 0), &bar->path, -1},
                          case_t{"arrow", screen_of(hit_t::hit_arrow, last - 1), nullptr, -2},
                          case_t{"last segment", screen_of(hit_t::hit_item, last), &bar->items[last]->get_path(), last},
                          case_t{"root arrow", screen_of(hit_t::hit_root_arrow, 0), nullptr, -2}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bar->dt_hit_test(c.at.x, c.at.y), c.offered);
    EXPECT_EQ(bar->drop_hover, c.highlight);
  }
  bar->dt_hit_test(screen_of(hit_t::hit_icon, 0).x, screen_of(hit_t::hit_icon, 0).y);
  bar->dt_drag_leave();
  EXPECT_EQ(bar->drop_hover, -2);
  // The first segment drawn: a long path (the Japanese names of the drives' parents) leaves the first
  // segments out.
  int first = 0;
  for (RECT rc = {}; first < last; ++first) {
    bar->get_rect(hit_t::hit_item, first, &rc);
    if (rc.right > rc.left) break;
  }
  bar->dt_hit_test(screen_of(hit_t::hit_item, first).x, screen_of(hit_t::hit_item, first).y);
  EXPECT_EQ(bar->drop_hover, first);
  bar->dt_drop();
  EXPECT_EQ(bar->drop_hover, -2);
}

TEST_F(address_changes, a_left_press_moved_out_of_the_bar_drags_its_path_and_a_right_press_nothing) {
  show_text(make_dirs(L"drag\\inner"));
  std::vector<std::wstring> dragged;
  g_t::address_drag_out_hook = [&](const path_t& p) {
    dragged.push_back(p.path.c_str());
    return false;
  };
  const int last = static_cast<int>(bar->items.size()) - 1;
  auto client = [&](hit_t hit, int index) { return MAKELPARAM(x_of(hit, index), bar->get_height() / 2); };
  struct case_t {
    const char* what;
    UINT down;
    LPARAM at;
    std::vector<std::wstring> expected;
  };
  for (const case_t& c :
       {case_t{"left on a segment", WM_LBUTTONDOWN, client(hit_t::hit_item, last - 1), {bar->items[last - 1]->path_text}},
        case_t{"left on the icon", WM_LBUTTONDOWN, client(hit_t::hit_icon, 0), {shown()}},
        case_t{"right on a segment", WM_RBUTTONDOWN, client(hit_t::hit_item, last - 1), {}},
        case_t{"left on an arrow", WM_LBUTTONDOWN, client(hit_t::hit_arrow, last - 1), {}}}) {
    SCOPED_TRACE(c.what);
    dragged.clear();
    ::SendMessageW(bar->hwnd(), c.down, c.down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, c.at);
    // Inside the bar nothing starts; out of it (above) the drag does.
    ::SendMessageW(bar->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(c.at) + 3, HIWORD(c.at)));
    EXPECT_TRUE(dragged.empty());
    ::SendMessageW(bar->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(c.at), static_cast<WORD>(-30)));
    EXPECT_EQ(dragged, c.expected);
    ::SendMessageW(bar->hwnd(), c.down + 1, 0, MAKELPARAM(0, static_cast<WORD>(-30)));
    if (::GetCapture() == bar->hwnd()) ::ReleaseCapture();
  }
}

class address_following : public address_changes {
 protected:
  void SetUp() override {
    address_changes::SetUp();
    links = std::make_unique<g_t::test::change_links_t>(std::vector<int>{host->get_id()});
    address_window_t::install_change_links();
  }
  void TearDown() override {
    address_changes::TearDown();
    links.reset();
  }
  std::unique_ptr<g_t::test::change_links_t> links;
};

TEST_F(address_following, a_renamed_folder_rewrites_the_shown_path_its_segments_the_title_and_the_history_below_it) {
  const std::wstring old_dir = make_dirs(L"ren\\old\\inner");
  make_dirs(L"ren\\other");
  show_text(base + L"\\ren\\old");
  show_text(base + L"\\ren\\other");
  show_text(old_dir);
  const std::wstring before_other = text_of(base + L"\\ren\\other");
  ASSERT_TRUE(::MoveFileW((base + L"\\ren\\old").c_str(), (base + L"\\ren\\new").c_str()));
  g_t::test::notify_paths(SHCNE_RENAMEFOLDER, base + L"\\ren\\old", base + L"\\ren\\new");
  const std::wstring now = text_of(base + L"\\ren\\new\\inner");
  ASSERT_TRUE(run_until([&] { return shown() == now; }));
  ASSERT_GE(bar->items.size(), 3u);
  const size_t n = bar->items.size();
  EXPECT_EQ(bar->items[n - 2]->name, L"new");
  EXPECT_EQ(bar->items[n - 1]->name, L"inner");
  EXPECT_EQ(bar->items[n - 1]->path_text, now);
  ASSERT_FALSE(host->titles.empty());
  EXPECT_EQ(host->titles.back(), now);
  EXPECT_EQ(history(), (std::vector<std::wstring>{text_of(base + L"\\ren\\new"), before_other, now}));
  {
    g_t::lock_t hold(bar->lock);
    EXPECT_FALSE(bar->icon_done && bar->icon == nullptr && bar->icon_idx == 0);  // the icon is looked up again
  }
}

TEST_F(address_following, media_events_pass_the_drive_as_both_texts_and_playlist_paths_ignore_shell_renames) {
  const std::wstring dir = make_dirs(L"media");
  show_text(dir);
  const std::wstring drive = dir.substr(0, 2);  // "X:"
  auto event = [](LONG kind, const std::wstring& a, const std::wstring& b) {
    g_t::change_notify_t::cn_event_t ev = {};
    ev.event = kind;
    ::lstrcpynW(ev.path1, a.c_str(), static_cast<int>(std::size(ev.path1)));
    ::lstrcpynW(ev.path2, b.c_str(), static_cast<int>(std::size(ev.path2)));
    return ev;
  };
  const std::wstring text = shown();
  for (LONG kind : {SHCNE_MEDIAINSERTED, SHCNE_MEDIAREMOVED}) {
    SCOPED_TRACE(kind);
    const size_t titles = host->titles.size();
    auto ev = event(kind, drive, L"");
    bar->on_shell_change(&ev);
    EXPECT_EQ(shown(), text);                        // the same path, taken again
    EXPECT_EQ(host->titles.size(), titles + 1);
  }
  // Events that are not followed, or that lack a text, change nothing.
  for (auto ev : {event(SHCNE_MKDIR, drive, L""), event(SHCNE_RENAMEFOLDER, drive, L""),
                  event(SHCNE_RENAMEFOLDER, L"", dir)}) {
    const size_t titles = host->titles.size();
    bar->on_shell_change(&ev);
    EXPECT_EQ(host->titles.size(), titles);
  }

  g_t::pl_item_t* root = g_t::test::install_pl_root();
  g_t::test::add_folder(root, L"list");
  show_text(L"<Playlist>\\list");
  const size_t titles = host->titles.size();
  auto rename = event(SHCNE_RENAMEFOLDER, drive, L"Q:");
  bar->on_shell_change(&rename);
  EXPECT_EQ(shown(), L"<Playlist>\\list");
  EXPECT_EQ(host->titles.size(), titles);
  g_t::test::remove_pl_root(root);
}

TEST_F(address_following, a_renamed_playlist_in_the_shown_path_rebuilds_the_segments_and_an_unrelated_one_does_not) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  g_t::pl_item_t* root = g_t::test::install_pl_root();
  g_t::pl_item_t* list = g_t::test::add_folder(root, L"list");
  g_t::test::add_folder(list, L"inner");
  g_t::pl_item_t* other = g_t::test::add_folder(root, L"other");
  show_text(L"<Playlist>\\list\\inner");
  ASSERT_EQ(names(), (std::vector<std::wstring>{L"<Playlist>", L"list", L"inner"}));
  fs->rename_pl_item(other, L"other2");
  settle(300);
  // The root's own counter moved, so the segments may be made again: they read the same.
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"<Playlist>", L"list", L"inner"}));
  EXPECT_EQ(shown(), L"<Playlist>\\list\\inner");

  fs->rename_pl_item(list, L"list2");
  ASSERT_TRUE(run_until([&] { return bar->items.size() == 3 && bar->items[1]->name == L"list2"; }));
  EXPECT_EQ(shown(), L"<Playlist>\\list2\\inner");
  EXPECT_EQ(bar->items[2]->path_text, L"<Playlist>\\list2\\inner");
  EXPECT_EQ(host->titles.back(), L"<Playlist>\\list2\\inner");
  g_t::test::remove_pl_root(root);
}

TEST_F(address_following, a_playlist_edit_makes_the_paths_of_unmade_folder_segments_outside_the_program_wide_section) {
  // Making a folder segment's path lists shell folders on a pool thread, which is never waited for under
  // the section; a bar whose segments were never made follows any playlist edit (a played file joining
  // the window's list) and must make them first.
  g_t::pl_item_t* root = g_t::test::install_pl_root();
  g_t::pl_item_t* other = g_t::test::add_folder(root, L"other");
  show_text(make_dirs(L"unmade\\deeper"));
  ASSERT_GE(bar->items.size(), 2u);
  {
    g_t::lock_t hold(bar->lock);
    for (auto& item : bar->items) item->path_made = false;
  }
  g_t::filesys_t::inst()->rename_pl_item(other, L"other2");
  ASSERT_TRUE(run_until([&] {
    g_t::lock_t hold(bar->lock);
    return std::all_of(bar->items.begin(), bar->items.end(), [](const auto& item) { return item->path_made; });
  }));
  for (const auto& item : bar->items) EXPECT_EQ(item->path.path.c_str(), item->path_text);
  g_t::test::remove_pl_root(root);
}

}  // namespace
