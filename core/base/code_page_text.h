// Conversions into a code page that the caller names, by the rule of the ANSI conversions in
// text_utils.h (which use these with the ANSI code page). Any thread.
#pragma once
#include <windows.h>

#include <string>

namespace g_t {

// Empty when the text is empty or a character has no equivalent of its own (a look-alike counts as none).
std::string wide_to_code_page_checked(UINT code_page, const wchar_t* text);
// With '@' for every character the code page lacks.
std::string wide_to_code_page(UINT code_page, const wchar_t* text);
// The text decoded from the code page; empty for an empty text.
std::wstring code_page_to_wide(UINT code_page, const char* text);

}  // namespace g_t
