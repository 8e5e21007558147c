// The main program's windows: from the start of the program to its first window shown, and from a
// second start (whose command line goes to the running program) to the new window shown, once with a
// spare window ready and once right after a window opened, while the next spare is still being built.
// Prints the median ms of each. Main thread.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

constexpr int rounds = 5;

int visible_main_windows(DWORD process_id) {
  return static_cast<int>(g_t::test::visible_windows_of(process_id, L"main_window_t").size());
}

// ms until the program shows `wanted` windows; negative when it did not within 30 s.
double ms_until_windows(DWORD process_id, int wanted, double t0) {
  if (!g_t::test::wait_until(30000, [&] { return visible_main_windows(process_id) >= wanted; })) return -1;
  return (now_seconds() - t0) * 1000;
}

// ms from a second start to its window shown.
double second_start_ms(const std::wstring& exe, DWORD first_id) {
  int before = visible_main_windows(first_id);
  double t0 = now_seconds();
  g_t::test::process_t second;
  if (!second.start(exe)) return -1;
  return ms_until_windows(first_id, before + 1, t0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain() {
  std::vector<double> first, with_spare, while_building;
  for (int i = 0; i < rounds; ++i) {
    g_t::test::sandbox_t box("bench_mw");
    std::wstring exe = box.install_main_program();
    g_t::test::process_t program;
    double t0 = now_seconds();
    if (!program.start(exe)) return 1;
    first.push_back(ms_until_windows(program.id(), 1, t0));
    // Idle long enough for the spare to be built.
    ::Sleep(3000);
    with_spare.push_back(second_start_ms(exe, program.id()));
    while_building.push_back(second_start_ms(exe, program.id()));
  }
  std::printf("start to first window shown: %.1f ms\n", median(first));
  std::printf("second start to its window, spare ready: %.1f ms\n", median(with_spare));
  std::printf("second start to its window, spare still being built: %.1f ms\n", median(while_building));
  return 0;
}
