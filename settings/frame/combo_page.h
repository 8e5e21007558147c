// The two parts of a page that is a label over a drop-down list (the audio output and input pages).
// UI thread.
#pragma once
#include <windows.h>

#include <string>

namespace g_t {

// The text of the list's chosen entry.
inline std::wstring combo_text(HWND combo) {
  const int length = ::GetWindowTextLengthW(combo);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(combo, text.data(), length + 1)));
  return text;
}

// The label on the first row, the list on the third, both 16 px in from either side of a page `width` wide.
inline void place_label_and_combo(HWND label, HWND combo, int width) {
  ::MoveWindow(label, 16, 16, width - 32, 16, TRUE);
  ::MoveWindow(combo, 16, 48, width - 32, 16, TRUE);
}

}  // namespace g_t
