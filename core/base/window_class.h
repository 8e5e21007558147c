// Registration of the hidden helper windows' classes: redraw on resize, default procedure, arrow
// cursor, no background (the system never erases them). UI thread.
#pragma once
#include <windows.h>

namespace g_t {

// Registers `name` with `icon` (null: the standard application icon); a class registered already
// stays in force.
inline void register_plain_window_class(const wchar_t* name, HICON icon = nullptr) {
  WNDCLASSW wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  wc.lpszClassName = name;
  ::RegisterClassW(&wc);
}

}  // namespace g_t
