// Code-page conversions, path tests, message and font tests. Any thread unless noted.
#pragma once
#include <windows.h>

#include <string>

#include "core/base/path_wstring.h"

namespace g_t {

// The text in the ANSI code page; empty when the text is empty or a character had no equivalent.
std::string wide_to_ansi_checked(const wchar_t* text);
// The text in the ANSI code page with '@' for characters the code page lacks.
std::string wide_to_ansi(const wchar_t* text);
std::wstring ansi_to_wide(const char* text);

// Whether folder `a` (a trailing backslash ignored) directly contains `b`; case-insensitive.
// Paths of 512 characters or more are never parents or children.
bool is_parent_path(const wchar_t* a, const wchar_t* b);
// Whether `b` is `a` or lies below it; an empty `a` holds everything.
bool is_sub_path(const wchar_t* a, const wchar_t* b);

// Mouse button messages of the client and non-client areas (not moves or wheels).
bool is_mouse_message(UINT msg);

// Height of "A" in `font`, measured on the screen DC.
int get_font_height(HFONT font);

// Width of `text` in `font` as DrawText lays it out in a box `height` high with `format` (DT_CALCRECT
// added); the DC's own font is put back. The row views measure their names with it.
int text_width(HDC dc, HFONT font, const path_wstring_t& text, int height, UINT format);

}  // namespace g_t
