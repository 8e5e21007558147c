// Every answer the layers below ask of the main windows, as the program's own installer leaves it once
// windows are in use: a row per link, in a test program on its own loop with real windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <shlobj.h>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/main_window/main_window.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "navigation/address_window.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_links.h"
#include "panes/playlist/playlist_tool_window.h"
#include "panes/playlist/playlist_window.h"
#include "filesys/playlist/pl_window_links.h"
#include "filesys/view_links.h"
#include "panes/filelist/pane/context_menu.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/playlist/playlist_seams.h"
#include "player/view/ch_div_folder.h"
#include "player/view/player_seams.h"
#include "tests/core/main_window/main_window_support.h"
#include "viewer/open/file_list_link.h"

namespace {

using g_t::main_window_t;

// A new member of the links has no row below until someone writes it; this makes them.
static_assert(sizeof(g_t::view_links_t) == 24 * sizeof(std::function<void()>),
              "view_links_t changed: give the new link its row in installed_links");

struct link_row_t {
  std::string name;
  bool installed;
};

#define LINK_ROW(expr) link_row_t{#expr, static_cast<bool>(expr)}

std::vector<link_row_t> installed_links(const std::vector<main_window_t*>& in_use) {
  g_t::view_links_t& v = g_t::view_links_t::inst();
  g_t::player_seams_t& player = g_t::player_seams_t::inst();
  g_t::playlist_seams_t& playlist = g_t::playlist_seams_t::inst();
  g_t::context_menu::playlist_links_t& menu = g_t::context_menu::playlist_links_t::inst();
  g_t::ch_div_folder_seams_t& profile_folder = g_t::ch_div_folder_seams_t::inst();
  std::vector<link_row_t> rows = {
      LINK_ROW(v.main_windows),
      LINK_ROW(v.window_handle),
      LINK_ROW(v.tree_lock),
      LINK_ROW(v.text),
      LINK_ROW(v.shell_change.viewer_bookmarks),
      LINK_ROW(v.shell_change.settings_profiles),
      LINK_ROW(v.shell_change.filelist),
      LINK_ROW(v.shell_change.tree),
      LINK_ROW(v.shell_change.address),
      LINK_ROW(v.shell_change.viewer),
      LINK_ROW(v.shell_change.pins),
      LINK_ROW(v.playlist.pins),
      LINK_ROW(v.playlist.filelist),
      LINK_ROW(v.playlist.tree),
      LINK_ROW(v.playlist.address),
      LINK_ROW(v.playlist.viewer),
      LINK_ROW(v.playlist.pane),
      LINK_ROW(v.ev_items.filelist),
      LINK_ROW(v.ev_items.address),
      LINK_ROW(v.ev_items.tree),
      LINK_ROW(v.overlays.filelist),
      LINK_ROW(v.overlays.address),
      LINK_ROW(v.overlays.tree),
      LINK_ROW(v.overlays.playlist),
      LINK_ROW(player.set_window_text),
      LINK_ROW(player.leave_full_screen),
      LINK_ROW(player.update_traverse),
      LINK_ROW(player.clear_find_playing_mark),
      LINK_ROW(player.for_each_view),
      LINK_ROW(profile_folder.profile_name_lists),
      LINK_ROW(profile_folder.update_profile_editors),
      LINK_ROW(playlist.has_process),
      LINK_ROW(playlist.show_context_menu),
      LINK_ROW(playlist.show_search_message),
      LINK_ROW(playlist.is_search_cancelled),
      LINK_ROW(menu.search_item),
      LINK_ROW(menu.follow_opened),
      LINK_ROW(menu.select_node),
      LINK_ROW(g_t::file_list_link_t::current),
      LINK_ROW(g_t::filelist_view_t::get_shell_undo),
  };
  for (main_window_t* w : in_use) {
    const g_t::pl_window_links_t::installed_t answers = g_t::pl_window_links_t::installed(w->id);
    const std::string window = " of window " + std::to_string(w->id);
    rows.push_back({"playing_node" + window, answers.playing_node});
    rows.push_back({"playing_node_held" + window, answers.playing_node_held});
    rows.push_back({"search_hit" + window, answers.search_hit});
  }
  return rows;
}

class main_window_links : public g_t::test::main_window_test_t {
 protected:
  void SetUp() override {
    if (!second) second = new_window();
    ASSERT_NE(second, nullptr);
  }
  static inline main_window_t* second = nullptr;
};

TEST_F(main_window_links, every_link_is_installed_once_windows_are_in_use) {
  for (const link_row_t& row : installed_links({keeper, second})) EXPECT_TRUE(row.installed) << row.name;
  // Hooks over system calls keep the system's own behaviour unless a test replaces them: the drag runs
  // unhooked, and the drop menu is the one the seams start with (the system's menu at the cursor).
  EXPECT_FALSE(g_t::playlist_seams_t::inst().run_drag);
  EXPECT_EQ(g_t::playlist_seams_t::inst().track_drop_menu.target_type(),
            g_t::playlist_seams_t().track_drop_menu.target_type());
}

// Overlay 5 stored by hand as loaded in a window's file list, its bar, its trees and its playlist pane;
// Wine's shell has no overlay for anything, so a new look-up replaces the 5.
struct overlay_marks_t {
  overlay_marks_t(main_window_t* w, g_t::pl_item_t* entry) : w(w), entry(entry) {}
  main_window_t* w;
  g_t::pl_item_t* entry;  // a playlist entry with a target, shared by the windows' panes
  g_t::filelist_view_t::item_t* first_item() const {
    auto& items = w->filelist_window->view->items;
    return items.empty() ? nullptr : items.front();
  }
  g_t::address_window_t* bar() const { return w->filelist_window->address_window.get(); }
  g_t::tree_view_t::item_t* tree_root() const { return w->f_tree_window->view->desktop; }
  // The entry once the window's playlist pane shows it as a row.
  g_t::pl_item_t* playlist_row() const {
    g_t::lock_t hold(g_t::cs_t::inst());
    const std::vector<g_t::pl_item_t*>& rows = w->playlist_window->view->rows;
    return std::find(rows.begin(), rows.end(), entry) != rows.end() ? entry : nullptr;
  }
  void store() {
    g_t::lock_t hold(g_t::cs_t::inst());
    first_item()->overlay = 5;
    first_item()->overlay_done = 1;
    bar()->overlay_idx = 5;
    bar()->overlay_done = true;
    tree_root()->overlay_index = 5;
    tree_root()->overlay_loaded = 1;
    entry->overlay_idx = 5;
    entry->is_overlay_done = 1;
  }
  // Each view that looked its overlay up again, by name.
  std::string looked_up_again() const {
    g_t::lock_t hold(g_t::cs_t::inst());
    std::string done;
    if (first_item()->overlay_done && first_item()->overlay != 5) done += "filelist ";
    if (bar()->overlay_done && bar()->overlay_idx != 5) done += "address ";
    if (tree_root()->overlay_loaded && tree_root()->overlay_index != 5) done += "tree ";
    if (entry->is_overlay_done && entry->overlay_idx != 5) done += "playlist ";
    return done;
  }
};

TEST_F(main_window_links, an_update_burst_makes_every_view_look_its_overlays_up_again) {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  // A playlist entry for the panes' overlay threads to look up (the node is shared by every pane), on a
  // folder the burst does not name: only the overlay pass has the panes look it up again.
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  wchar_t windows[MAX_PATH];
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  auto* entry = new g_t::pl_item_t();
  entry->is_path_assign = 1;
  entry->path = make(windows);
  entry->name = entry->path.disp_name;
  entry->unique_name = entry->path.disp_name;
  // Born with its overlay loaded: no pane's first look-up can land after the hand-made 5.
  entry->overlay_idx = 5;
  entry->is_overlay_done = 1;
  {
    g_t::lock_t hold(fs->cs);
    fs->pl_root->add_child(entry);
    for (main_window_t* w : {keeper, second}) {
      g_t::wid_scope_t scope(w->id);
      fs->pl_root->mark_open();  // the root opens in both panes, showing the entry
    }
  }
  g_t::update_traverse_all();
  std::vector<overlay_marks_t> marks = {overlay_marks_t(keeper, entry), overlay_marks_t(second, entry)};
  for (overlay_marks_t& m : marks)
    ASSERT_TRUE(run_until([&] { return m.first_item() && m.tree_root() && m.playlist_row(); }));
  for (overlay_marks_t& m : marks) m.store();
  for (int i = 0; i < 3; ++i) ::SHChangeNotify(SHCNE_UPDATEITEM, SHCNF_PATHW | SHCNF_FLUSH, dir, nullptr);
  for (const overlay_marks_t& m : marks)
    EXPECT_TRUE(run_until([&] { return m.looked_up_again() == "filelist address tree playlist "; }, 10000))
        << "window " << m.w->id << ": " << m.looked_up_again();
}

TEST_F(main_window_links, a_search_saved_in_another_window_presses_the_button_of_a_bar_showing_it) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  const std::wstring query = L"velkin_links_query";
  fs->remove_ev_item(query.c_str());
  g_t::address_window_t* bar = keeper->filelist_window->address_window.get();
  auto shown = std::make_shared<g_t::path_t>(make(L"<Everything>\\" + query));
  ASSERT_EQ(run_op(keeper, [bar, shown] { bar->set_path_async(*shown); }), "done");
  auto state = [bar] { return bar->get_tl_item(g_t::address_window_t::cmd_ev_folder)->state; };
  ASSERT_EQ(state(), 0);
  {
    g_t::wid_scope_t scope(second->id);
    fs->add_ev_item(query.c_str());
  }
  EXPECT_EQ(state(), 1);
  {
    g_t::wid_scope_t scope(second->id);
    fs->remove_ev_item(query.c_str());
  }
  EXPECT_EQ(state(), 0);
}

TEST_F(main_window_links, the_playlist_undo_and_redo_buttons_follow_the_undo_list) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  auto buttons = [] {
    std::string states;
    for (const g_t::toolbar_t::item_t& item : keeper->playlist_window->pltw->toolbar1->items)
      if (item.id == 5014 || item.id == 5015) states += item.state < 0 ? "off " : "on ";
    return states;
  };
  EXPECT_EQ(buttons(), "off off ");
  auto* node = new g_t::pl_item_t();
  node->name.assign(L"velkin_links_list");
  {
    g_t::wid_scope_t scope(keeper->id);
    fs->insert_pl_items(fs->pl_root, &node, 1);
  }
  EXPECT_TRUE(run_until([&] { return buttons() == "on off "; })) << buttons();
  ::SendMessageW(keeper->get_handle(), WM_COMMAND, 5014, 0);
  EXPECT_TRUE(run_until([&] { return buttons() == "off on "; })) << buttons();
}

}  // namespace
