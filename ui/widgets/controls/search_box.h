// The search box of the panes' tool strips (the file list's and the playlist's): a plain edit control,
// white on black, with the cue "< 検索 >", whose Enter starts the strip's search. The strip owns and
// subclasses the box; these are the parts both strips do alike. UI thread.
#pragma once
#include <windows.h>

namespace g_t {

// A visible single-line edit child of `strip`, 300 x 100 at (0, 0) until the strip lays it out; null
// when it cannot be made.
HWND create_search_box(HWND strip);

// Gives the box `font` and the translated cue, which stays shown while the box has the focus when
// `cue_when_focused`; returns the font's text height, which the strip lays the box out with.
int set_search_box_font(HWND box, HFONT font, BOOL cue_when_focused);

// The strip's answer to WM_CTLCOLOREDIT for the box: white text on black.
LRESULT search_box_colors(HDC dc);

// Whether the message is a press of Enter, its repeats while held left out: one search per press.
bool is_search_box_enter(UINT message, WPARAM wparam, LPARAM lparam);

// The box's other messages: line breaks are swallowed (no beep), the main window's deferred-move check
// is answered, the system menu's keyboard mode is refused; the rest goes to the edit control.
LRESULT search_box_default(HWND box, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace g_t
