// The player client's costs: the UI thread's poll (update()) against the real playback program playing
// a WAV into the null sink, as the median and worst of 1000 calls; and how soon a call blocked on a reply
// returns once its child is killed (the stand-in never answers command 2), median and worst of 20 rounds.
// Main thread, plus the blocked caller's thread.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_clock.h"
#include "tests/player/process_support.h"
#include "tests/support/process.h"

namespace {

using namespace player_test;

void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %8.3f ms  worst %8.3f ms  (%zu runs)\n", what, ms[ms.size() / 2], ms.back(), ms.size());
}

bool poll_cost() {
  real_player_box_t run("bench_poll", 60.0);
  process_ptr_t p(new process_t(run.options()));
  const player_audio_output_t output(playback_test::test_sink_renderer);
  playback_test::video_window_t video;
  p->set_window(video.handle());
  p->set_ds_filter(nullptr);
  const bool output_set = p->set_audio_output(&output), opened = p->set_path(run.wav.c_str()),
             built = p->init_graph(), played = p->play();
  if (!played) {
    std::printf("the playback process did not play (output %d, path %d, graph %d)\n", output_set, opened, built);
    return false;
  }
  std::vector<double> ms;
  for (int i = 0; i < 1000; ++i) {
    const double t0 = now_seconds();
    p->update();
    ms.push_back((now_seconds() - t0) * 1000.0);
  }
  report("update() on a playing process", ms);
  std::printf("  position %u of %u, state %d\n", p->position.load(), p->duration.load(), p->state.load());
  return true;
}

void kill_to_return() {
  stand_in_box_t run("bench_kill", "2 hang\n");
  std::vector<double> ms;
  for (int round = 0; round < 20; ++round) {
    process_ptr_t p = run.start();
    const DWORD pid = p->process_id();
    g_t::handle_t child(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    std::atomic<double> returned{0};
    std::thread caller([&] {
      p->get_position();
      returned = now_seconds();
    });
    g_t::test::wait_until(20000, [&] { const auto c = run.codes(pid); return !c.empty() && c.back() == 2; });
    const double killed = now_seconds();
    ::TerminateProcess(child.get(), 0);
    caller.join();
    ms.push_back((returned - killed) * 1000.0);
  }
  report("kill of the child to the blocked call's return", ms);
}

}  // namespace

int wmain() {
  if (!poll_cost()) return 1;
  kill_to_return();
  return 0;
}
