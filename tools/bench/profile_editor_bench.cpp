// Times the profile editor: opening it until every row in view is drawn (more than two hundred number
// fields among the controls), one scroll step by a row, and a scroll to the end, each with its paint, as
// the median of several runs; beside the time, the processor time of this (the UI) thread, which other
// programs loading the machine change less.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "settings/profiles/ch_div_config.h"
#include "tools/bench/bench_clock.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Processor time of the calling thread, in seconds.
double thread_seconds() {
  FILETIME created, ended, kernel, user;
  ::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user);
  auto seconds = [](FILETIME t) {
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

// A stretch of work: its time and the thread's processor time.
struct cost_t {
  double wall, cpu;
};

// Paints what is still to be painted, children included.
void paint_now(HWND window) { ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

}  // namespace

int wmain() {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The overlay's control window as its client looks for it, so that no overlay process starts.
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"velkin_player_moving_hatch_t";
  ::RegisterClassW(&wc);
  HWND overlay = ::CreateWindowExW(0, wc.lpszClassName, L"velkin_player_moving_hatch", WS_POPUP, 0, 0, 1, 1, nullptr,
                                   nullptr, wc.hInstance, nullptr);
  ch_div_params_t profile;
  profile.name = L"bench";
  profile.ways = 4;
  std::vector<cost_t> open, step, to_end;
  auto measure = [](std::vector<cost_t>& costs, auto&& work) {
    const double wall = now_seconds(), cpu = thread_seconds();
    work();
    costs.push_back({now_seconds() - wall, thread_seconds() - cpu});
  };
  for (int run = 0; run < 5; ++run) {
    g_t::ch_div_config_t* editor = nullptr;
    measure(open, [&] {
      editor = new g_t::ch_div_config_t(nullptr, &profile);
      paint_now(editor->hwnd());
    });
    pump();
    for (int s = 0; s < 5; ++s) {
      measure(step, [&] {
        ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        paint_now(editor->hwnd());
      });
    }
    measure(to_end, [&] {
      ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
      paint_now(editor->hwnd());
    });
    delete editor;
    pump();
  }
  auto report = [](const char* what, const std::vector<cost_t>& costs) {
    std::vector<double> wall, cpu;
    for (const cost_t& c : costs) wall.push_back(c.wall), cpu.push_back(c.cpu);
    std::printf("%-42s %8.1f ms (UI thread's processor %8.1f ms)\n", what, median(wall) * 1000, median(cpu) * 1000);
  };
  report("open the editor, every row in view drawn:", open);
  report("one scroll step and its paint:", step);
  report("scroll to the end and its paint:", to_end);
  ::DestroyWindow(overlay);
  return 0;
}
