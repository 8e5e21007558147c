// The viewer pane's small decisions. Pure functions; any thread.
#include "viewer/pane/viewer_frame_math.h"

#include <shlobj.h>

#include <cwchar>

namespace g_t {

// Answers three separate questions from the arguments alone; no function here calls another or
// keeps state.
RECT keep_ratio_rect(int x, int y, int w, int h, double ratio) {
  // Written as !(ratio > 0) so that a NaN ratio also ends here, before the division.
  if (h <= 0 || w <= 0 || !(ratio > 0)) return {x, y, x + w, y + (h > 0 ? h : 0)};
  // In a 400 by 300 area, ratio 2 gives height 200 and top y + 50; ratio 1 gives width 300 and
  // left x + 50.
  if (ratio >= static_cast<double>(w) / h) {
    const int height = static_cast<int>(w / ratio);
    const int top = y + (h - height) / 2;
    return {x, top, x + w, top + height};
  }
  const int width = static_cast<int>(h * ratio);
  const int left = x + (w - width) / 2;
  return {left, y, left + width, y + h};
}

bool click_shortcut_answer(const click_place_t& place, UINT message) {
  if (!place.pane_visible || !place.in_pane) return true;
  if (!place.on_view) return false;
  if (!place.in_view_rect) return true;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return false;
  }
  return true;
}

bool has_real_path_elsewhere(int kind, bool assigned_entry, uint32_t attributes, const wchar_t* text) {
  if (kind >= 3 || assigned_entry || (attributes & SFGAO_LINK)) return true;
  // The backslash limits the match to paths that go on past the shortcut.
  return text && std::wcsstr(text, L".lnk\\") != nullptr;
}

}  // namespace g_t
