// Touch gesture records of WM_GESTURE: reading them is kept apart from the arithmetic on them, which
// tests drive with records of their own. UI thread.
#pragma once
#include <windows.h>

namespace g_t {

// The record behind a WM_GESTURE lParam; false when the system gives none.
inline bool read_gesture(LPARAM gesture, GESTUREINFO* info) {
  *info = {};
  info->cbSize = sizeof(*info);
  return ::GetGestureInfo(reinterpret_cast<HGESTUREINFO>(gesture), info) != FALSE;
}

// The gesture's location, moved by the inertia vector (the two 16-bit halves of the arguments' high
// 32 bits) while GF_INERTIA is set.
inline POINT gesture_point(const GESTUREINFO& info) {
  POINT p = {info.ptsLocation.x, info.ptsLocation.y};
  if (info.dwFlags & GF_INERTIA) {
    const DWORD inertia = static_cast<DWORD>(info.ullArguments >> 32);
    p.x += static_cast<short>(LOWORD(inertia));
    p.y += static_cast<short>(HIWORD(inertia));
  }
  return p;
}

}  // namespace g_t
