// The main program's windows: from the start of the program to its first window shown and to its first
// answer (a WM_NULL round trip once shown), plain and with a pin and a bookmark in archives whose
// listings sleep; and from a second start (whose command line goes to the running program) to the new
// window shown, once with a spare window ready (a hidden main window whose parts are all made) and once
// right after a window opened, while the next spare is still being built. Prints the median ms of each.
// Main thread.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "tests/filesys/slow_archive_support.h"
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

// ms from `t0` until the first shown main window answers; negative when it did not within 60 s.
double ms_until_answer(DWORD process_id, double t0) {
  const std::vector<HWND> shown = g_t::test::visible_windows_of(process_id, L"main_window_t");
  DWORD_PTR answer = 0;
  if (shown.empty() || !::SendMessageTimeoutW(shown[0], WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer)) return -1;
  return (now_seconds() - t0) * 1000;
}

// Whether the program holds a spare: a hidden main window whose build ended, which shows the address
// bar's list (parked off screen) only at its end.
bool spare_ready(DWORD process_id) {
  const std::vector<HWND> lists = g_t::test::visible_windows_of(process_id, L"address_popup_t");
  for (HWND frame : g_t::test::windows_of(process_id, L"main_window_t")) {
    if (::IsWindowVisible(frame)) continue;
    for (HWND list : lists)
      if (::GetWindow(list, GW_OWNER) == frame) return true;
  }
  return false;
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
  std::vector<double> first, first_answer, stalled, stalled_answer, with_spare, while_building;
  int no_spare = 0;
  for (int i = 0; i < rounds; ++i) {
    for (bool stall : {false, true}) {
      g_t::test::sandbox_t box(stall ? "bench_mws" : "bench_mw");
      box.make_user_dir();
      // Listings that outlast every wait below.
      if (stall) g_t::test::stall_pin_and_bookmark(box, 120000);
      std::wstring exe = box.install_main_program();
      g_t::test::process_t program;
      double t0 = now_seconds();
      if (!program.start(exe)) return 1;
      (stall ? stalled : first).push_back(ms_until_windows(program.id(), 1, t0));
      (stall ? stalled_answer : first_answer).push_back(ms_until_answer(program.id(), t0));
      if (stall) continue;
      if (!g_t::test::wait_until(30000, [&] { return spare_ready(program.id()); })) ++no_spare;
      with_spare.push_back(second_start_ms(exe, program.id()));
      while_building.push_back(second_start_ms(exe, program.id()));
    }
  }
  std::printf("start to first window shown: %.1f ms\n", median(first));
  std::printf("start to first window's first answer: %.1f ms\n", median(first_answer));
  std::printf("with a stalling pin and bookmark, shown: %.1f ms\n", median(stalled));
  std::printf("with a stalling pin and bookmark, first answer: %.1f ms\n", median(stalled_answer));
  std::printf("second start to its window, spare ready: %.1f ms\n", median(with_spare));
  std::printf("second start to its window, spare still being built: %.1f ms\n", median(while_building));
  if (no_spare) std::printf("(%d rounds found no spare within 30 s)\n", no_spare);
  return 0;
}
