// What the pop-ups that stand in for part of a main window (the information window, the panes' pop-up,
// the viewer's wait window) answer alike. UI thread.
#pragma once
#include <windows.h>

namespace g_t {

// The pop-up's activation is shown on the frame of `main_window` (when there is one); the system menu's
// keyboard mode and closing are refused. True with `*result` set when the message is answered here.
inline bool answer_popup_message(HWND main_window, UINT message, WPARAM wparam, LRESULT* result) {
  switch (message) {
    case WM_NCACTIVATE:
      if (wparam && main_window) ::SendMessageW(main_window, WM_NCACTIVATE, wparam, 0);
      return false;  // the default still draws the pop-up's own frame
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) != SC_KEYMENU) return false;
      *result = 0;
      return true;
    case WM_CLOSE:
      *result = 0;
      return true;
  }
  return false;
}

}  // namespace g_t
