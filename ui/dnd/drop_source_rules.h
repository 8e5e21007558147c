// What every drop source of the program answers OLE while one of its drags runs: when the drag goes
// on, drops or is cancelled, and which cursor it shows. Any thread (pure functions).
#pragma once
#include <windows.h>
#include <ole2.h>

#include "ui/dnd/data_object.h"

namespace g_t {

// Escape, or two or more of the left, right and middle buttons: cancel; the left or the right button
// alone: go on; neither: drop.
inline HRESULT drop_source_continue(BOOL escape_pressed, DWORD key_state) {
  if (escape_pressed) return DRAGDROP_S_CANCEL;
  const int buttons =
      ((key_state & MK_LBUTTON) ? 1 : 0) + ((key_state & MK_RBUTTON) ? 1 : 0) + ((key_state & MK_MBUTTON) ? 1 : 0);
  if (buttons >= 2) return DRAGDROP_S_CANCEL;
  if (key_state & (MK_LBUTTON | MK_RBUTTON)) return S_OK;
  return DRAGDROP_S_DROP;
}

// The playlist move shows the hand; every other effect the system's cursors.
inline HRESULT drop_source_feedback(DWORD effect) {
  if (effect == PL_EFFECT_PLAYLIST) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return S_OK;
  }
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

}  // namespace g_t
