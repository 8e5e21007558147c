// The viewer pane inside a real main window: a folder of labelled pictures decoded by real plug-in
// hosts, shown right to left two pages at a time. The screenshot is saved as
// "viewer_main_window_spread.bmp" beside the tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/main_window/main_window.h"
#include "filesys/filesys_t.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/core/main_window/program_decode_hosts.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/support/picture_file.h"
#include "tests/support/ui_test_support.h"
#include "viewer/pane/viewer_command_ids.h"
#include "viewer/pane/viewer_tool_window.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/viewer_view.h"
#include "viewer/view/wait_window.h"

namespace {

using g_t::main_window_t;
using g_t::viewer_window_t;
using namespace g_t::test;

// Page i's colour: far apart for neighbouring pages, so the screenshot tells them apart.
uint32_t page_colour(int i) {
  static const uint32_t colours[] = {0xF0A0A0, 0xA0F0A0, 0xA0A0F0, 0xF0F0A0, 0xA0F0F0, 0xF0A0F0};
  return colours[i % 6];
}

// Dispatches the posted messages of the thread for about `ms` milliseconds, and never a WM_PAINT.
void pump_posted_messages(DWORD ms) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  }
}

class viewer_main_window : public main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    hosts = new pool_run_t("vw_main", host_kind_t::real);
    dir = g_t::without_long_prefix(hosts->files.box.dir()) + L"book";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    for (int i = 0; i < 20; ++i) {
      wchar_t name[16];
      std::swprintf(name, 16, L"\\%02d.png", i + 1);
      ASSERT_TRUE(write_label_png(dir + name, 600, 800, page_colour(i), std::to_wstring(i + 1)));
    }
    decodes = new program_decode_hosts_t(*hosts);
  }
  static void TearDownTestSuite() {
    delete decodes;
    decodes = nullptr;
    delete hosts;
    hosts = nullptr;
  }

  static void command(viewer_window_t* pane, int id) {
    ::SendMessageW(pane->hwnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
  }
  // Sends the toggle `id` when its check is not `on` already.
  static void set_check(viewer_window_t* pane, int id, bool on) {
    if ((pane->check_of(id) == 1) != on) command(pane, id);
  }

  static inline pool_run_t* hosts = nullptr;
  static inline std::wstring dir;
  static inline program_decode_hosts_t* decodes = nullptr;
};

TEST_F(viewer_main_window, twenty_pictures_right_to_left_show_the_fifth_spread_as_6_5_of_20) {
  main_window_t* w = new_window();
  ASSERT_NE(w, nullptr);
  ::SetWindowPos(w->get_handle(), HWND_TOP, 40, 40, 1000, 720, SWP_SHOWWINDOW);
  viewer_window_t* pane = w->viewer_window.get();
  command(pane, g_t::v_two_pages);
  command(pane, g_t::v_right_to_left);
  set_check(pane, g_t::v_cover_one_page, false);
  set_check(pane, g_t::v_div_page, false);
  set_check(pane, g_t::v_fit_for_window, true);

  const g_t::path_t fifth = make(dir + L"\\05.png");
  main_window_t* target = w;
  ASSERT_EQ(run_op(w, [target, fifth] { target->open_path_async(fifth); }), "done");
  EXPECT_EQ(w->layout, 2) << "the viewer layout";
  g_t::viewer_view_t* view = pane->view.get();
  EXPECT_EQ(view->items.size(), 20u);
  EXPECT_TRUE(run_until([&] { return !view->is_spread_waiting(); }));
  for (int i : {4, 5}) {
    g_t::lock_t hold(view->lock);
    const g_t::viewer_view_t::item_t* it = view->items[i];
    EXPECT_TRUE(it->pixels.entry && !it->load_failed) << "page " << i + 1 << " decoded by the hosts";
    EXPECT_EQ(it->full_width, 600) << i;
    EXPECT_EQ(it->full_height, 800) << i;
  }
  // The spread's notice draws it: the wait window and the strip's "wait: " go without a repaint, which
  // would wait behind every notice the preloading loaders post. Posted messages only, no WM_PAINT.
  pump_posted_messages(500);
  EXPECT_FALSE(view->wait_window->shown) << "the wait window outlasted the decode";
  EXPECT_EQ(pane->tool->label_text(), L"6・5 / 20")
      << std::string(pane->tool->label_text().begin(), pane->tool->label_text().end());
  // Right to left: page 5 (slot 0) on the right, page 6 on the left; each page's colour above its
  // centred number.
  RECT pages[2] = {};
  uint32_t seen[2] = {};
  EXPECT_TRUE(run_until([&] {
    {
      g_t::lock_t hold(view->lock);
      pages[0] = view->page_rects[0];
      pages[1] = view->page_rects[1];
    }
    const capture_t shot = capture_screen(screen_rect(view->hwnd()));
    bool both = true;
    for (int slot : {0, 1}) {
      const RECT& r = pages[slot];
      const uint32_t want = page_colour(4 + slot);
      seen[slot] = shot.at((r.left + r.right) / 2, r.top + (r.bottom - r.top) / 8);
      both = both && std::abs(red(seen[slot]) - red(want)) <= 16 && std::abs(green(seen[slot]) - green(want)) <= 16 &&
             std::abs(blue(seen[slot]) - blue(want)) <= 16;
    }
    return both;
  }, 5000)) << std::hex << "page 5 shows " << seen[0] << ", page 6 " << seen[1];
  EXPECT_LE(pages[1].right, pages[0].left) << "the next page lies left of the current one";
  RECT whole = screen_rect(w->get_handle());
  EXPECT_TRUE(capture_screen(whole).save_bmp(g_t::get_module_dir() + L"viewer_main_window_spread.bmp"));

  view->reset();  // no decode outlives the test's hosts
  close(w);
}

}  // namespace
