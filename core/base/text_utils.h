// Code-page conversions, path tests, message and font tests. Any thread unless noted.
#pragma once
#include <windows.h>

#include <string>

#include "core/base/path_wstring.h"

namespace g_t {

// The ANSI code page: that of the system's "A" functions, and of every ANSI text and conversion here.
// The programs leave it at GetACP's answer; a test puts in another to see what that system's code page
// (932's double-byte characters, or CP_UTF8 under Windows' "Beta: Unicode UTF-8") makes of its texts.
extern UINT (*g_ansi_code_page)();

// The text in the ANSI code page; empty when the text is empty or a character had no equivalent.
std::string wide_to_ansi_checked(const wchar_t* text);
// The text in the ANSI code page with '@' for characters the code page lacks.
std::string wide_to_ansi(const wchar_t* text);
std::wstring ansi_to_wide(const char* text);

// Bytes of the ANSI character that starts at `p` (1, 2 for a lead byte of a double-byte code page, up
// to 4 under UTF-8), without looking at the bytes after it: a caller that keeps characters whole checks
// that they are there. A trail byte may look like '\\' or an ASCII letter and is neither.
size_t ansi_char_bytes(const char* p);
// Whether two ANSI names are the same to the file system: equal ignoring case character by character,
// as decoded from the ANSI code page (byte-wise case folding would take the trail bytes of two
// different double-byte characters for the same letter). Texts that are no text of the code page are
// the same only when their bytes are.
bool ansi_same_name(const char* a, size_t a_size, const char* b, size_t b_size);

// The system's text for an error code (FormatMessage), without its line end; "error <code>" when the
// system has none.
std::wstring system_error_text(DWORD error);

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
