// A playlist row holding a picture, double-clicked in a real main window whose playback program refuses
// it: the window shows the picture in its viewer instead, decoded by the test's own plug-in hosts.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "core/main_window/main_window.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/playlist/playlist_window.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/core/main_window/program_decode_hosts.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/player/process_support.h"
#include "tests/support/picture_file.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace {

using g_t::main_window_t;
using g_t::pl_item_t;
using namespace g_t::test;

class main_window_fallback : public main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    hosts = new pool_run_t("mw_fallback", host_kind_t::real);
    picture = g_t::without_long_prefix(hosts->files.box.dir()) + L"rose.png";
    ASSERT_TRUE(write_label_png(picture, 320, 240, 0xF0A0A0, L"1"));
    decodes = new program_decode_hosts_t(*hosts);
    player = new player_test::stand_in_box_t("mw_fallback_player");
  }
  static void TearDownTestSuite() {
    delete decodes;
    decodes = nullptr;
    delete hosts;
    hosts = nullptr;
  }

  // Double-clicks the middle of the row's name, as the mouse does: the double click, then the release.
  static void double_click(int wid, g_t::playlist_view_t* v, const pl_item_t* node) {
    const int x = (node->view[wid].depth - v->h_pos()) * v->indent + v->icon_size + v->mark_width + 2;
    const int y = node->view[wid].disp_row * v->get_item_height() + v->get_item_height() / 2;
    g_t::wid_scope_t scope(wid);
    ::SendMessageW(v->hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(v->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  static inline pool_run_t* hosts = nullptr;
  static inline std::wstring picture;
  static inline program_decode_hosts_t* decodes = nullptr;
  // The playback program: a stand-in that answers one request with a refusal.
  static inline player_test::stand_in_box_t* player = nullptr;
};

TEST_F(main_window_fallback, a_playlist_picture_the_player_refuses_shows_in_the_viewer) {
  main_window_t* w = new_window();
  ASSERT_NE(w, nullptr);
  ::SetWindowPos(w->get_handle(), HWND_TOP, 40, 40, 1000, 720, SWP_SHOWWINDOW);
  w->layouts[0].playlist_pin = true;
  w->apply_playlist_pin();
  ASSERT_TRUE(::IsWindowVisible(w->playlist_window->hwnd()));

  // The picture as the last entry of the playlist's root, which the window's playlist opens.
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  auto* entry = new pl_item_t();
  entry->is_path_assign = 1;
  entry->path = make(picture);
  entry->name = entry->path.disp_name;
  entry->unique_name = entry->path.disp_name;
  {
    g_t::wid_scope_t scope(w->id);
    fs->insert_pl_items(fs->pl_root->children_back(), &entry, 1);
  }
  ASSERT_EQ(run_op(w, [fs] { fs->open_pl_item_async(fs->pl_root); }), "done");
  g_t::playlist_view_t* list = w->playlist_window->view.get();
  {
    g_t::wid_scope_t scope(w->id);
    list->update_traverse();
  }
  ASSERT_GE(entry->view[w->id].disp_row, 0) << "the entry is not on show";

  struct {
    const char* refusal;
    std::string rule;
    uint32_t code;
  } cases[] = {
      {"the path is refused", "9 u32:0\n", 9},
      {"no graph can be built for it", "11 u32:0\n", 11},
  };
  for (const auto& c : cases) {
    player->write_script("2 u32:10\n3 u32:600\n4 u32:1\n" + c.rule);
    player_test::process_t::set_options(player->options(10));
    const std::vector<DWORD> earlier = player->started();
    w->change_layout(0);
    w->viewer_window->view->reset();

    double_click(w->id, list, entry);
    g_t::viewer_view_t* v = w->viewer_window->view.get();
    EXPECT_TRUE(run_until([&] { return w->layout == 2; }, 30000)) << c.refusal << ": the viewer layout";

    // The player was asked and refused: the stand-in of this round got the request it refuses.
    std::vector<DWORD> asked;
    for (DWORD pid : player->started())
      if (std::find(earlier.begin(), earlier.end(), pid) == earlier.end()) asked.push_back(pid);
    ASSERT_EQ(asked.size(), 1u) << c.refusal;
    const std::vector<uint32_t> codes = player->codes(asked[0]);
    EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end()) << c.refusal;
    EXPECT_EQ(w->player_window->view->process, nullptr) << c.refusal << ": nothing plays";

    // The viewer shows the picture, decoded at its size.
    EXPECT_TRUE(run_until(
        [&] {
          g_t::lock_t hold(v->lock);
          if (v->page >= static_cast<int>(v->items.size())) return false;
          const g_t::viewer_view_t::item_t* it = v->items[v->page];
          return (it->pixels.entry != nullptr) || it->load_failed;
        },
        30000))
        << c.refusal << ": no page decoded";
    g_t::path_t shown;
    {
      g_t::lock_t hold(v->lock);
      ASSERT_LT(v->page, static_cast<int>(v->items.size())) << c.refusal;
      const g_t::viewer_view_t::item_t* it = v->items[v->page];
      shown = it->path;
      EXPECT_TRUE(it->pixels.entry && !it->load_failed) << c.refusal << ": decoded by the hosts";
      EXPECT_EQ(it->full_width, 320) << c.refusal;
      EXPECT_EQ(it->full_height, 240) << c.refusal;
    }
    EXPECT_EQ(::lstrcmpiW(g_t::without_long_prefix(fs->get_real_path(&shown)).c_str(), picture.c_str()), 0)
        << c.refusal << ": the page shows " << g_t::wide_to_ansi(shown.path.c_str());
  }

  w->viewer_window->view->reset();  // no decode outlives the test's hosts
  {
    g_t::lock_t l(fs->cs);
    entry->release();
  }
  close(w);
}

}  // namespace
