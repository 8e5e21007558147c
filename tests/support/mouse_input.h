// Real mouse input for tests: the pointer moved to a screen point, a button pressed or released, the
// wheel turned, handed to the system by SendInput as a person's hand would. Test thread.
#pragma once
#include <windows.h>

namespace g_t::test {

// One mouse event: `flags` as SendInput takes them; with MOUSEEVENTF_MOVE the pointer goes to the screen
// point `at`; with MOUSEEVENTF_WHEEL the wheel turns by `wheel` (positive: away from the user).
inline void send_mouse(DWORD flags, POINT at = {}, int wheel = 0) {
  INPUT input = {INPUT_MOUSE};
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_MOVE) {
    input.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = ::MulDiv(at.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = ::MulDiv(at.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  }
  input.mi.mouseData = static_cast<DWORD>(wheel);
  ::SendInput(1, &input, sizeof input);
}

inline void move_mouse_to(POINT at) { send_mouse(MOUSEEVENTF_MOVE, at); }

}  // namespace g_t::test
