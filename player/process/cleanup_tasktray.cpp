// The notification-area sweep after a playback process ends: a mouse moved over every icon makes the
// taskbar drop icons whose process is gone. Any thread.
#include "player/view/player_view.h"

namespace g_t {

namespace {

// The last window of a chain: a top-level window of the first class, then the first child of each
// next class; null when one is missing.
HWND find_chain(std::initializer_list<const wchar_t*> classes) {
  HWND w = nullptr;
  bool first = true;
  for (const wchar_t* c : classes) {
    w = first ? ::FindWindowW(c, nullptr) : ::FindWindowExW(w, nullptr, c, nullptr);
    first = false;
    if (!w) return nullptr;
  }
  return w;
}

}  // namespace

void player_view_t::sweep_toolbar(HWND toolbar) {
  RECT r;
  if (!toolbar || !::GetClientRect(toolbar, &r) || r.bottom < 6) return;
  for (int y = 5; y < r.bottom; y += 10)
    for (int x = 5; x < r.right; x += 10) ::PostMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void player_view_t::cleanup_tasktray() {
  sweep_toolbar(find_chain({L"Shell_TrayWnd", L"TrayNotifyWnd", L"SysPager", L"ToolbarWindow32"}));
  sweep_toolbar(find_chain({L"NotifyIconOverflowWindow", L"ToolbarWindow32"}));
}

}  // namespace g_t
