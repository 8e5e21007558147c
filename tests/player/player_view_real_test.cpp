// A main window's player view with the real playback program on a "Wasapi: " output, whose renderer
// process plays into the session's null sink: the playback process killed mid-item, and a prepared next
// item dropped or made stale by a seek while the first plays. Test (UI) thread, and a probe thread that
// asks the main window for answers meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/playlist/pl_item_t.h"
#include "playback/renderer/renderer_protocol.h"
#include "player/pane/ds_graph_viewer.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/playback/playback_test_support.h"
#include "tests/playback/wasapi_support.h"
#include "tests/player/process_support.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"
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
    use_the_sink(run);
    path_t item = make(run.wav);
    ASSERT_EQ(run_op(keeper, [&] { view()->play_async(item, 0, false, false, false, -1); }), "done");
    ASSERT_NE(view()->process, nullptr);
    ASSERT_TRUE(run_until([] { return view()->process && view()->process->position >= 10; }, 15000));
  }
  static void use_the_sink(player_test::real_player_box_t& run) {
    run.box.install(g_t::renderer_exe_name);
    player_view_t::process_t::set_options(run.options());
    g_t::config_params_t::inst()->with_lock([](g_t::config_params_t& c) {
      c.player_audio_output = playback_test::wasapi_sink;
      c.player_ds_filter = L"";
    });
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

// Two items that are one glide cut in two, listed in the window's own node; the first plays into the
// recorded sink, long enough for the second to be prepared (within 15 s of its end) while it plays.
class player_view_prepared : public player_view_real {
 protected:
  static constexpr double level = 8192.0;
  static constexpr double first_seconds = 8.0, second_seconds = 2.0;

  int rate = 0;
  size_t split = 0, total = 0;
  std::vector<int32_t> signal;  // as the items play it: each one's first 30 ms silent
  pl_item_t* list = nullptr;
  g_t::test::sound_capture_t capture;

  void TearDown() override {
    if (list) remove_list(list);
  }

  // Writes the two items, lists them, starts recording and plays the first until the second is ready.
  void play_until_prepared(player_test::real_player_box_t& run) {
    rate = g_t::test::sink_rate();
    ASSERT_GT(rate, 0);
    split = size_t(first_seconds * rate) + 37;
    total = split + size_t(second_seconds * rate);
    signal = g_t::test::glide(rate, total, level);
    const auto stereo = [&](size_t from, size_t to) {
      std::vector<int32_t> v;
      for (size_t k = from; k < to; ++k) v.insert(v.end(), {signal[k], signal[k]});
      return v;
    };
    const wchar_t* names[2] = {L"first.wav", L"second.wav"};
    const std::vector<uint8_t> items[2] = {playback_test::wav_file(uint32_t(rate), 2, 16, stereo(0, split)),
                                           playback_test::wav_file(uint32_t(rate), 2, 16, stereo(split, total))};
    for (int i = 0; i < 2; ++i)
      g_t::test::write_file_bytes(run.box.dir() + names[i], std::string(items[i].begin(), items[i].end()));
    for (size_t k = 0; k < size_t(rate) * 3 / 100; ++k) signal[k] = signal[split + k] = 0;
    use_the_sink(run);
    list = add_list(L"two", {make(run.box.dir() + names[0]), make(run.box.dir() + names[1])});
    const path_t first = entry_path(list->children[0]);
    ASSERT_TRUE(capture.start(rate));
    ASSERT_EQ(run_op(keeper, [&] { view()->play_async(first, 0, false, false, false, -1); }), "done");
    ASSERT_TRUE(run_until([] {
      g_t::lock_t l(view()->lock);
      return !view()->preloads.empty() && view()->preloads[0]->status == 1;
    }, 30000)) << "the second item was not prepared";
    ASSERT_NE(view()->process, nullptr);
    EXPECT_LT(view()->process->position + 20, view()->process->duration) << "prepared with 2 s of the first to go";
  }

  // Records until `heard` seconds of sound have played from recorded frame `since` on and then a second
  // of quiet (a minute at most). Counted from the first sound, a seek's run would end in the gap before
  // a next item that a loaded machine starts late.
  g_t::test::stereo_samples_t record_until_played(double heard, size_t since = 0) {
    const bool played = run_until([&] {
      const g_t::test::stereo_samples_t s = capture.so_far();
      const size_t frames = s.size() / 2, from = g_t::test::first_loud(s, since, level / 4);
      if (from == SIZE_MAX) return false;
      size_t last = frames - 1;
      while (last > from && std::abs(s[2 * last]) < level / 4) --last;
      return last - from >= size_t(heard * rate) && last + size_t(rate) < frames;
    }, 60000);
    g_t::test::stereo_samples_t recorded = capture.stop();
    EXPECT_TRUE(played) << "the items did not play out within a minute";
    return recorded;
  }

  // Where the signal's frames [from, to) were heard, searched within `reach` of `guess`; found is false
  // when no offset matches them (more than one frame in a hundred off).
  struct heard_t {
    bool found = false;
    long offset = 0;
  };
  heard_t heard(const g_t::test::stereo_samples_t& recorded, size_t from, size_t to, long guess, long reach) const {
    heard_t h;
    h.offset = g_t::test::best_offset(recorded, signal, from, to, guess, reach);
    size_t off = 0;
    for (size_t k = from; k < to; ++k)
      off += std::abs(g_t::test::left_sample(recorded, size_t(long(k) + h.offset)) - signal[k]) > 64;
    h.found = off * 100 <= to - from;
    return h;
  }
  size_t at(double seconds) const { return size_t(seconds * rate); }
  // For a failure's message: where the stretch [from, to) lies within 5 s of `guess`, and how long the
  // recording is, so that a stretch heard far off (sound lost, or silence put in) tells from one never heard.
  std::string where(const g_t::test::stereo_samples_t& recorded, size_t from, size_t to, long guess) const {
    const heard_t wide = heard(recorded, from, to, guess, rate * 5);
    const auto ms = [this](long frames) { return std::to_string(int64_t(frames) * 1000 / rate) + " ms"; };
    return "searched at an offset of " + ms(guess) + "; within 5 s of it " +
           (wide.found ? "heard at " + ms(wide.offset) : std::string("not heard")) + "; " +
           ms(long(recorded.size() / 2)) + " recorded";
  }
};

// A stream choice or an output change drops the prepared item once it is ready: the first plays on to its
// end without a frame lost or repeated, and the next item follows it (started afresh, after a gap), whole.
TEST_F(player_view_prepared, a_prepared_item_dropped_once_ready_leaves_the_first_to_play_to_its_end_and_the_next_follows) {
  player_test::real_player_box_t run("pvdrop", 1.0);
  play_until_prepared(run);
  if (HasFatalFailure()) return;
  const size_t recorded_at_drop = capture.so_far().size() / 2;
  view()->release_preloads();
  const g_t::test::stereo_samples_t recorded = record_until_played(first_seconds + second_seconds);
  stop_playing(run);

  const long guess = long(g_t::test::first_loud(recorded, 0, level / 4)) - long(g_t::test::first_loud(signal, 0, level / 4));
  const heard_t start = heard(recorded, at(0.5), at(0.7), guess, rate);
  ASSERT_TRUE(start.found) << "the first item's start";
  // A stretch heard just after the drop (a loaded machine may lose some of the item's start before it).
  const long dropped_at =
      std::clamp(long(recorded_at_drop) - start.offset + long(at(0.3)), long(at(0.7)), long(split - at(1.0)));
  const heard_t after_drop = heard(recorded, size_t(dropped_at), size_t(dropped_at) + at(0.2), start.offset, rate);
  ASSERT_TRUE(after_drop.found) << "the first item was not heard after the drop";
  const heard_t end = heard(recorded, split - at(0.2), split - at(0.01), after_drop.offset, rate * 3);
  EXPECT_TRUE(end.found) << "the first item's last 200 ms were not heard; "
                         << where(recorded, split - at(0.2), split - at(0.01), after_drop.offset);
  EXPECT_EQ(end.offset, after_drop.offset) << "frames lost (< 0) or repeated (> 0) in the first item after the drop";
  const heard_t next = heard(recorded, split + at(0.1), split + at(0.3), end.offset, rate * 5);
  ASSERT_TRUE(next.found) << "the next item was not heard";
  EXPECT_GE(next.offset, end.offset) << "the next item began before the first had ended";
  EXPECT_TRUE(heard(recorded, total - at(0.2), total - at(0.01), next.offset, rate).found)
      << "the next item's end; " << where(recorded, total - at(0.2), total - at(0.01), next.offset);
}

// A seek once the next item is prepared makes the preparation stale: from 3 s before the end, the first
// item's last 3 s play on without a frame lost or repeated, and the next item follows, whole.
TEST_F(player_view_prepared, a_seek_to_3_s_before_the_end_once_the_next_is_prepared_plays_the_last_3_s_and_then_the_next) {
  player_test::real_player_box_t run("pvseek", 1.0);
  play_until_prepared(run);
  if (HasFatalFailure()) return;
  const uint32_t duration = view()->process->duration;  // 100 ms units
  ASSERT_EQ(duration, uint32_t(first_seconds * 10));
  // Where the position bar's thumb lands: the bar tells its window, which seeks.
  g_t::trackbar_t* bar = keeper->player_window->tool->trackbar.get();
  ASSERT_TRUE(run_until([&] { return bar->size == static_cast<int>(duration); })) << "the bar knows the length";
  const size_t recorded_at_seek = capture.so_far().size() / 2;
  bar->set_pos(static_cast<int>(duration - 30));
  const g_t::test::stereo_samples_t recorded = record_until_played(3.0 + second_seconds, recorded_at_seek);
  stop_playing(run);

  // The stretch just after the seek's target, heard within a second after the seek (the sound already in
  // the renderer's and the sink's buffers comes first).
  const size_t from = at(first_seconds - 3.0);
  const heard_t after_seek = heard(recorded, from + at(0.1), from + at(0.3), long(recorded_at_seek) - long(from), rate);
  ASSERT_TRUE(after_seek.found) << "the first item was not heard from 3 s before its end";
  const heard_t end = heard(recorded, split - at(0.2), split - at(0.01), after_seek.offset, rate);
  ASSERT_TRUE(end.found) << "the first item's last 200 ms were not heard; "
                         << where(recorded, split - at(0.2), split - at(0.01), after_seek.offset);
  EXPECT_EQ(end.offset, after_seek.offset) << "frames lost (< 0) or repeated (> 0) in the last 3 s";
  const heard_t next = heard(recorded, split + at(0.1), split + at(0.3), end.offset, rate * 5);
  ASSERT_TRUE(next.found) << "the next item was not heard";
  EXPECT_GE(next.offset, end.offset) << "the next item began before the first had ended";
  EXPECT_TRUE(heard(recorded, total - at(0.2), total - at(0.01), next.offset, rate).found)
      << "the next item's end; " << where(recorded, total - at(0.2), total - at(0.01), next.offset);
}

}  // namespace
