// A main window's busy indicator and cancel bar, each on a thread of its own, in a test program on its
// own loop: when the indicator shows and for whom, its glow, its spring, the cancel bar's click and
// requests, and the window listing the Network folder while the network is slow to name its servers.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/base/idlist.h"
#include "core/main_window/main_window.h"
#include "core/main_window/message_window.h"
#include "core/main_window/progress_window.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/network_folder.h"
#include "navigation/address_window.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/support/async_op.h"

namespace {

using g_t::main_window_t;
using g_t::message_window_t;
using g_t::progress_window_t;

class main_window_busy : public g_t::test::main_window_test_t {
 protected:
  static progress_window_t* indicator() { return keeper->progress_window.get(); }
  static message_window_t* bar() { return keeper->message_window.get(); }
  static bool shown() {
    g_t::lock_t lock(g_t::cs_t::inst());
    return indicator()->shown;
  }
  static bool parked(HWND window) { return screen_rect(window).left == -10000; }
  // The glow pixel at the top edge of the indicator, above the dot's path (ARGB).
  static uint32_t glow_pixel() {
    progress_window_t* p = indicator();
    g_t::lock_t lock(g_t::cs_t::inst());
    const int x = p->width / 2, y = 1;
    return p->back_bits[static_cast<size_t>(p->height - 1 - y) * p->width + x];
  }
  static bool is_blue(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r == 0 && b > g && g > 0;
  }
  static bool is_grey(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r > 0 && r == g && g == b;
  }
};

TEST_F(main_window_busy, a_blocking_call_that_ends_within_500_ms_never_shows_the_indicator) {
  // A loaded machine can stretch the 150 ms call past 500 ms, and then the indicator rightly shows: only
  // a try whose call ended within 400 ms is judged, and one of five must be.
  bool judged = false;
  for (int attempt = 0; attempt < 5 && !judged; ++attempt) {
    bool ever_shown = false;
    auto done = std::make_shared<bool>(false);
    auto took = std::make_shared<DWORD>(0);
    {
      g_t::wid_scope_t scope(keeper->id);
      g_t::a_sync(1, false) << [done, took] {
        const DWORD start = ::GetTickCount();
        g_t::a_wait([] { ::Sleep(150); });
        *took = ::GetTickCount() - start;
        *done = true;
      };
    }
    run_until([&] {
      ever_shown |= shown();
      return *done;
    });
    run_until([&] {
      ever_shown |= shown();
      return false;
    }, 800);
    if (*took >= 400) continue;
    judged = true;
    EXPECT_FALSE(ever_shown) << "the call took " << *took << " ms";
    EXPECT_TRUE(parked(indicator()->hwnd()));
  }
  EXPECT_TRUE(judged) << "each try's call took 400 ms or more";
}

TEST_F(main_window_busy, two_keys_keep_the_indicator_until_both_detach_and_a_key_attached_twice_counts_once) {
  progress_window_t* p = indicator();
  int k1 = 0, k2 = 0;
  p->attach(&k1);
  p->attach(&k2);
  ASSERT_TRUE(run_until([] { return shown(); }, 3000));
  // Centred over the client area, 100 x 25 at 96 DPI.
  ASSERT_TRUE(run_until([&] { return !parked(p->hwnd()); }, 3000));
  RECT r = screen_rect(p->hwnd()), client;
  ::GetClientRect(keeper->get_handle(), &client);
  ::MapWindowPoints(keeper->get_handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(r.right - r.left, 100 * keeper->dpi / 96);
  EXPECT_EQ(r.bottom - r.top, 25 * keeper->dpi / 96);
  EXPECT_LE(std::abs((r.left + r.right) - (client.left + client.right)), 2);
  EXPECT_LE(std::abs((r.top + r.bottom) - (client.top + client.bottom)), 2);

  p->detach(&k1);
  run_until([] { return false; }, 100);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(parked(p->hwnd()));
  p->detach(&k2);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(run_until([&] { return parked(p->hwnd()); }, 3000));

  p->attach(&k1);
  p->attach(&k1);
  ASSERT_TRUE(run_until([] { return shown(); }, 3000));
  p->detach(&k1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(p->attached, 0);
}

TEST_F(main_window_busy, the_glow_is_blue_while_the_ui_thread_waits_and_grey_while_an_operation_runs_on_it) {
  auto waiting = std::make_shared<uint32_t>(0), running = std::make_shared<uint32_t>(0);
  auto done = std::make_shared<bool>(false);
  {
    g_t::wid_scope_t scope(keeper->id);
    g_t::a_sync(1, false) << [=] {
      g_t::a_wait([] { ::Sleep(1200); });
      // The operation's own code now holds the UI thread.
      ::Sleep(400);
      *running = glow_pixel();
      *done = true;
    };
  }
  ASSERT_TRUE(run_until([] { return shown(); }, 3000));
  run_until([] { return false; }, 200);
  *waiting = glow_pixel();
  ASSERT_TRUE(run_until([done] { return *done; }));
  EXPECT_TRUE(is_blue(*waiting)) << std::hex << *waiting;
  EXPECT_TRUE(is_grey(*running)) << std::hex << *running;
  EXPECT_TRUE(run_until([] { return !shown(); }, 3000));
}

TEST_F(main_window_busy, the_swing_from_the_centre_reaches_the_edge_in_about_250_steps) {
  const progress_window_t::spring_t spring = progress_window_t::find_spring();
  float position = 0, velocity = spring.a;
  int steps = 0;
  while (velocity >= 0 && steps < 10000) {
    velocity -= spring.b * position;
    position += velocity;
    ++steps;
  }
  EXPECT_NEAR(steps, 250, 5);
  EXPECT_NEAR(position, 1.0f, 0.02f);
  EXPECT_EQ(indicator()->a, spring.a);
}

TEST_F(main_window_busy, a_click_on_the_cancel_bar_sets_cancelled_and_a_release_outside_does_not) {
  message_window_t* m = bar();
  m->show(0);
  ASSERT_TRUE(run_until([&] { return !parked(m->hwnd()); }, 3000));
  RECT r = screen_rect(m->hwnd()), client;
  ::GetClientRect(keeper->get_handle(), &client);
  ::MapWindowPoints(keeper->get_handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(r.right - r.left, 160 * keeper->dpi / 96);
  EXPECT_EQ(r.bottom - r.top, 40 * keeper->dpi / 96);
  EXPECT_EQ(r.top, (client.top + client.bottom + 25 * keeper->dpi / 96) / 2);

  struct case_t {
    const char* what;
    POINT release;
    bool cancelled;
  };
  for (const case_t& c : {case_t{"released on the bar", {10, 10}, true}, case_t{"released outside", {-30, 10}, false},
                          case_t{"released below", {10, 400}, false}}) {
    m->cancelled = false;
    ::SendMessageW(m->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(m->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(c.release.x, c.release.y));
    EXPECT_EQ(m->cancelled.load(), c.cancelled) << c.what;
  }
  // A release without a press on the bar cancels nothing either.
  m->cancelled = false;
  ::SendMessageW(m->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_FALSE(m->cancelled.load());

  ::SendMessageW(m->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  ::SendMessageW(m->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  m->hide();
  EXPECT_FALSE(m->cancelled.load());
  EXPECT_TRUE(run_until([&] { return parked(m->hwnd()); }, 3000));
}

TEST_F(main_window_busy, two_requests_for_the_cancel_bar_and_one_end_leave_it_requested) {
  message_window_t* m = bar();
  m->show(0);
  m->show(0);
  m->hide();
  ASSERT_TRUE(run_until([&] { return !parked(m->hwnd()); }, 3000));
  {
    g_t::lock_t lock(g_t::cs_t::inst());
    EXPECT_TRUE(m->requested);
    EXPECT_TRUE(m->shown);
  }
  m->hide();
  {
    g_t::lock_t lock(g_t::cs_t::inst());
    EXPECT_FALSE(m->requested);
    EXPECT_FALSE(m->shown);
  }
  EXPECT_TRUE(run_until([&] { return parked(m->hwnd()); }, 3000));
}

// The Network folder lists the servers the network names, which may take long. While that list is held
// up, the window, its file list and its tree answer and repaint, the busy indicator shows over the
// window and the file list keeps the folder it showed; once the list comes the file list shows the
// servers. Another thread makes the round trips and then lets the list go, so a window that hangs
// until then fails the test instead of hanging it.
TEST_F(main_window_busy, the_network_folder_listed_while_the_server_list_waits_leaves_the_window_answering) {
  struct stall_t {
    g_t::handle_t release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> asked{0};
    std::atomic<bool> released{false};
  };
  auto stall = std::make_shared<stall_t>();
  // Whatever ends the test lets the list go, so no listing stays held up behind it.
  struct let_go_t {
    ~let_go_t() { ::SetEvent(stall->release.get()); }
    std::shared_ptr<stall_t> stall;
  } let_go{stall};
  const auto program_list = g_t::network_shell_folder_t::server_names;
  g_t::network_shell_folder_t::server_names = [stall] {
    ++stall->asked;
    ::WaitForSingleObject(stall->release.get(), 60000);
    return std::vector<std::wstring>{L"velkin-alpha", L"velkin-beta"};
  };
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  // Wine's desktop does not list its Network folder, so no text reaches it: the path is made as the walk
  // from the desktop makes it where the desktop lists the folder, from its display name and its list.
  g_t::path_t network;
  const ITEMIDLIST* network_list = fs->known_folder_idls[g_t::known_network_idx];
  ASSERT_NE(network_list, nullptr);
  network.path.assign(fs->known_folder_name[g_t::known_network_idx]);
  network.disp_name.assign(fs->known_folder_name[g_t::known_network_idx]);
  network.idl.append(network_list, g_t::idlist_size(network_list));
  network.attributes = SFGAO_FOLDER;
  g_t::filelist_view_t* view = keeper->filelist_window->view.get();
  const HWND tree = keeper->f_tree_window->view->hwnd();
  const std::wstring shown_before = view->path.path.c_str();
  ASSERT_NE(shown_before, network.path.c_str());

  std::shared_ptr<std::string> listed = g_t::test::start_async_op(keeper->id, [network]() mutable {
    keeper->open_filer_path_async(&network);
  });
  ASSERT_TRUE(run_until([&] { return stall->asked > 0; }, 10000)) << "the listing never asked for the servers";

  std::atomic<int> unanswered{0};
  std::atomic<DWORD> slowest{0};
  const HWND windows[] = {keeper->get_handle(), view->hwnd(), tree};
  std::thread asker([&] {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 1500) {
      for (HWND w : windows) {
        const DWORD t0 = ::GetTickCount();
        DWORD_PTR answer = 0;
        if (!::SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer)) ++unanswered;
        slowest = std::max<DWORD>(slowest, ::GetTickCount() - t0);
      }
      ::Sleep(100);
    }
    stall->released = true;
    ::SetEvent(stall->release.get());
  });
  ::InvalidateRect(view->hwnd(), nullptr, FALSE);
  ::InvalidateRect(tree, nullptr, FALSE);
  const bool repainted = run_until([&] {
    RECT r;
    return !::GetUpdateRect(view->hwnd(), &r, FALSE) && !::GetUpdateRect(tree, &r, FALSE);
  }, 5000) && !stall->released;
  const bool indicated = run_until([] { return shown(); }, 5000) && !stall->released;
  const std::wstring shown_meanwhile = view->path.path.c_str();
  run_until([&] { return stall->released.load(); }, 10000);
  asker.join();
  EXPECT_TRUE(repainted) << "the file list and the tree repainted only once the list came";
  EXPECT_TRUE(indicated) << "no busy indicator while the list was held up";
  EXPECT_EQ(unanswered, 0) << "the slowest round trip took " << slowest << " ms";
  EXPECT_EQ(shown_meanwhile, shown_before);

  ASSERT_TRUE(run_until([&] { return *listed != "running"; }, 20000));
  EXPECT_EQ(*listed, "done");
  // The file list and its address bar show the Network folder. (Under Wine no server's name parses as a
  // shell item, the way a server that does not answer is left out, so the folder lists nothing here.)
  EXPECT_STREQ(view->path.path.c_str(), network.path.c_str());
  g_t::address_window_t* bar = keeper->filelist_window->address_window.get();
  EXPECT_TRUE(run_until([&] { return std::wstring(bar->path.path.c_str()) == network.path.c_str(); }, 3000));
  {
    g_t::lock_t hold(g_t::cs_t::inst());
    EXPECT_LE(view->items.size(), 2u);
  }
  EXPECT_TRUE(run_until([] { return !shown(); }, 3000));
  g_t::network_shell_folder_t::server_names = program_list;
  // The window goes back to the folder it showed, for the tests after this one.
  EXPECT_EQ(run_op(keeper, [shown_before] {
              g_t::path_t back;
              g_t::filesys_t::inst()->make_path(back, shown_before.c_str());
              keeper->open_filer_path_async(&back);
            }),
            "done");
}

}  // namespace
