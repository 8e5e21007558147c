// Times the profile editor: building it (every control, more than two hundred number fields among
// them) and one scroll step (every child moved one by one, then the window painted), each as the median
// of several runs.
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
  std::vector<double> build, step;
  for (int run = 0; run < 5; ++run) {
    const double t0 = now_seconds();
    auto* editor = new g_t::ch_div_config_t(nullptr, &profile);
    const double t1 = now_seconds();
    pump();
    for (int s = 0; s < 10; ++s) {
      const double s0 = now_seconds();
      ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
      ::RedrawWindow(editor->hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // painted too
      step.push_back(now_seconds() - s0);
    }
    build.push_back(t1 - t0);
    delete editor;
    pump();
  }
  std::printf("build the editor: %8.1f ms\n", median(build) * 1000);
  std::printf("one scroll step and its paint: %8.2f ms\n", median(step) * 1000);
  ::DestroyWindow(overlay);
  return 0;
}
