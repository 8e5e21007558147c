// A main window's player view with the real playback program on a "Wasapi: " output, whose renderer
// process plays into the session's null sink: the playback process killed mid-item. Test (UI) thread,
// and a probe thread that asks the main window for answers meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "core/base/app_name.h"
#include "core/settings/config_params.h"
#include "filesys/playlist/pl_item_t.h"
#include "playback/renderer/renderer_protocol.h"
#include "player/pane/ds_graph_viewer.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/playback/wasapi_support.h"
#include "tests/player/process_support.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::path_t;
using g_t::pl_item_t;
using g_t::player_view_t;

// Sends the window WM_NULL every 10 ms from a thread of its own and counts the answers that did not come
// within 15 s: a hung window, not a slow one (a loaded machine stalls a window for seconds now and then;
// the stall benchmark measures how long).
class answer_probe_t {
 public:
  explicit answer_probe_t(HWND window)
      : thread_([this, window] {
          while (!stop_) {
            DWORD_PTR answer = 0;
            if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &answer)) ++missed_;
            ++asked_;
            ::Sleep(10);
          }
          done_ = true;
        }) {}
  ~answer_probe_t() { finish(); }
  // The window belongs to the calling thread: it keeps taking sent messages until the probe has ended,
  // or a question asked just before the stop would wait out the whole time-out and count as missed.
  void finish() {
    stop_ = true;
    while (!done_) {
      MSG msg;
      ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
      ::Sleep(1);
    }
    if (thread_.joinable()) thread_.join();
  }
  int missed() const { return missed_; }
  int asked() const { return asked_; }

 private:
  std::atomic<bool> stop_{false}, done_{false};
  std::atomic<int> missed_{0}, asked_{0};
  std::thread thread_;
};

class player_view_real : public g_t::test::main_window_test_t {
 protected:
  static player_view_t* view() { return keeper->player_window->view.get(); }

  // Plays `run`'s WAV on a "Wasapi: " output into the session's null sink until it has played a second.
  static void play_into_the_sink(player_test::real_player_box_t& run) {
    run.box.install(g_t::renderer_exe_name);
    player_view_t::process_t::set_options(run.options());
    g_t::config_params_t::inst()->with_lock([](g_t::config_params_t& c) {
      c.player_audio_output = playback_test::wasapi_sink;
      c.player_ds_filter = L"";
    });
    path_t item = make(run.wav);
    ASSERT_EQ(run_op(keeper, [&] { view()->play_async(item, 0, false, false, false, -1); }), "done");
    ASSERT_NE(view()->process, nullptr);
    ASSERT_TRUE(run_until([] { return view()->process && view()->process->position >= 10; }, 15000));
  }
  static void stop_playing(player_test::real_player_box_t& run) {
    run_op(keeper, [] { view()->stop(false, true); });
    EXPECT_TRUE(run_until([] { return view()->pending_preload_releases == 0; }));
    EXPECT_TRUE(run_until([&] { return playback_test::renderer_windows(run.box.app_name()).empty(); }, 10000));
  }
};

TEST_F(player_view_real, a_killed_playback_process_stops_at_its_resume_point_leaves_no_renderer_and_a_new_start_plays) {
  player_test::real_player_box_t run("pvreal", 30.0);
  play_into_the_sink(run);
  if (HasFatalFailure()) return;
  EXPECT_EQ(view()->process->audio_dev_type, 1) << "shared WASAPI";
  const HWND renderer = playback_test::keyed_renderer(run.box.app_name(), view()->hwnd());
  ASSERT_NE(renderer, nullptr);
  g_t::handle_t renderer_process(playback_test::window_process(renderer));
  ASSERT_TRUE(renderer_process);
  path_t item = make(run.wav);

  answer_probe_t probe(keeper->get_handle());
  const DWORD killed = view()->process->process_id();
  g_t::handle_t child(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, killed));
  ASSERT_TRUE(child);
  const uint32_t reached = view()->process->position;
  ASSERT_TRUE(::TerminateProcess(child.get(), 1));
  ASSERT_TRUE(run_until([] { return view()->process == nullptr; }, 5000)) << "the next poll stops the item";
  pl_item_t* entry = view()->current_item;
  ASSERT_NE(entry, nullptr);
  EXPECT_GE(entry->parent->current_pos, reached) << "its resume point";
  EXPECT_LT(entry->parent->current_pos, 300u);
  EXPECT_EQ(std::wstring(entry->parent->current_name.c_str()), std::wstring(entry->unique_name.c_str()));
  EXPECT_TRUE(run_until([&] { return ::WaitForSingleObject(renderer_process.get(), 0) == WAIT_OBJECT_0; }, 10000))
      << "the renderer ends with its last player";
  EXPECT_TRUE(playback_test::renderer_windows(run.box.app_name()).empty());
  probe.finish();
  EXPECT_GT(probe.asked(), 0);
  EXPECT_EQ(probe.missed(), 0) << "the main window kept answering";

  // A new start gets a process of its own, which plays.
  ASSERT_EQ(run_op(keeper, [&] { view()->play_async(item, 0, false, false, false, -1); }), "done");
  ASSERT_NE(view()->process, nullptr);
  EXPECT_NE(view()->process->process_id(), killed);
  const uint32_t from = view()->process->position;
  EXPECT_TRUE(run_until([&] { return view()->process && view()->process->state == 2 && view()->process->position > from + 5; },
                        15000));
  stop_playing(run);
}

// Saved beside the tests as "player_pane_test.bmp" and "player_graph_test.bmp": the pane in the player
// layout playing audio (the default picture, the tool strip's bars, the status line), and the graph
// the playback process built for the WAV.
TEST_F(player_view_real, screenshots_of_the_pane_playing_audio_and_of_its_graph) {
  player_test::real_player_box_t run("pvshot", 30.0);
  const int layout = keeper->get_layout();
  keeper->change_layout(4);
  ::ShowWindow(keeper->get_handle(), SW_SHOWNORMAL);
  ::SetWindowPos(keeper->get_handle(), HWND_TOP, 0, 0, 800, 600, SWP_NOMOVE);
  play_into_the_sink(run);
  if (HasFatalFailure()) return;
  run_until([] { return false; }, 1500);  // the poll fills the status line and the position bar

  g_t::test::capture_t pane = g_t::test::capture_window(keeper->get_handle());
  EXPECT_TRUE(pane.save_bmp(g_t::get_module_dir() + L"player_pane_test.bmp"));
  RECT view_rect = screen_rect(view()->hwnd());
  EXPECT_GT(view_rect.right - view_rect.left, 100) << "the player layout gives the view the window";
  EXPECT_GT(view()->process->position, 10u);

  EXPECT_GE(view()->ds_graph_items.size(), 2u) << "a source and a renderer at least";
  ::SendMessageW(keeper->player_window->hwnd(), WM_COMMAND, 3020, 0);
  ASSERT_NE(view()->ds_graph_viewer, nullptr);
  run_until([] { return false; }, 300);
  g_t::test::capture_t graph = g_t::test::capture_window(view()->ds_graph_viewer->hwnd());
  EXPECT_TRUE(graph.save_bmp(g_t::get_module_dir() + L"player_graph_test.bmp"));
  int drawn = 0;  // pixels that are not the white ground
  for (uint32_t p : graph.pixels) drawn += (p & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(drawn, 100) << "boxes and lines";
  ::SendMessageW(view()->ds_graph_viewer->hwnd(), WM_CLOSE, 0, 0);

  stop_playing(run);
  keeper->change_layout(layout);
}

}  // namespace
