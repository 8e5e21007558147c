// Times the profile editor: opening it until every row in view is drawn (more than two hundred number
// fields among the controls), one scroll step by a row, and a scroll to the end, each with its paint, as
// the median of several runs.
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
  std::vector<double> open, step, to_end;
  for (int run = 0; run < 5; ++run) {
    const double t0 = now_seconds();
    auto* editor = new g_t::ch_div_config_t(nullptr, &profile);
    paint_now(editor->hwnd());
    open.push_back(now_seconds() - t0);
    pump();
    for (int s = 0; s < 5; ++s) {
      const double s0 = now_seconds();
      ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
      paint_now(editor->hwnd());
      step.push_back(now_seconds() - s0);
    }
    const double e0 = now_seconds();
    ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    paint_now(editor->hwnd());
    to_end.push_back(now_seconds() - e0);
    delete editor;
    pump();
  }
  std::printf("open the editor, every row in view drawn: %8.1f ms\n", median(open) * 1000);
  std::printf("one scroll step and its paint:            %8.1f ms\n", median(step) * 1000);
  std::printf("scroll to the end and its paint:          %8.1f ms\n", median(to_end) * 1000);
  ::DestroyWindow(overlay);
  return 0;
}
