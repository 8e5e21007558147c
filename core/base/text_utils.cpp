// Code-page conversions, path tests, message and font tests.
#include "core/base/text_utils.h"

#include "core/base/code_page_text.h"

#include <cwchar>

namespace g_t {

namespace {
// Without WC_NO_BEST_FIT_CHARS a character the code page lacks may turn into a look-alike without
// counting as substituted: U+00A5 becomes a backslash under 932 and U+FF0F a slash under 1252, both
// path separators.
std::string to_ansi(UINT code_page, const wchar_t* text, const char* default_char, bool* used_default) {
  if (!text || !*text) return {};
  BOOL used = FALSE;
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  int n = ::WideCharToMultiByte(code_page, flags, text, -1, nullptr, 0, default_char, used_default ? &used : nullptr);
  if (n <= 0) return {};
  std::string out(n, '\0');
  ::WideCharToMultiByte(code_page, flags, text, -1, out.data(), n, default_char, used_default ? &used : nullptr);
  out.resize(n - 1);
  if (used_default) *used_default = used;
  return out;
}
}  // namespace

std::string wide_to_code_page_checked(UINT code_page, const wchar_t* text) {
  bool used_default = false;
  std::string out = to_ansi(code_page, text, nullptr, &used_default);
  return used_default ? std::string() : out;
}

std::string wide_to_code_page(UINT code_page, const wchar_t* text) { return to_ansi(code_page, text, "@", nullptr); }

std::string wide_to_ansi_checked(const wchar_t* text) { return wide_to_code_page_checked(CP_ACP, text); }

std::string wide_to_ansi(const wchar_t* text) { return wide_to_code_page(CP_ACP, text); }

std::wstring ansi_to_wide(const char* text) {
  if (!text || !*text) return {};
  int n = ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(n, L'\0');
  ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, out.data(), n);
  out.resize(n - 1);
  return out;
}

bool is_parent_path(const wchar_t* a, const wchar_t* b) {
  size_t na = std::wcslen(a), nb = std::wcslen(b);
  if (na >= 512 || nb >= 512) return false;
  if (na && a[na - 1] == L'\\') --na;
  const wchar_t* last = std::wcsrchr(b, L'\\');
  if (!last) return false;
  size_t folder = static_cast<size_t>(last - b);  // b's folder part, without its backslash
  return folder == na && ::CompareStringOrdinal(a, static_cast<int>(na), b, static_cast<int>(folder), TRUE) == CSTR_EQUAL;
}

bool is_sub_path(const wchar_t* a, const wchar_t* b) {
  size_t na = std::wcslen(a), nb = std::wcslen(b);
  if (na == 0) return true;
  if (na > nb) return false;
  if (nb > na && b[na] != L'\\') return false;
  return ::CompareStringOrdinal(a, static_cast<int>(na), b, static_cast<int>(na), TRUE) == CSTR_EQUAL;
}

bool is_mouse_message(UINT m) {
  return (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || (m >= WM_XBUTTONDOWN && m <= WM_XBUTTONDBLCLK) ||
         (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK) || (m >= WM_NCXBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK);
}

int get_font_height(HFONT font) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT rc = {};
  ::DrawTextW(dc, L"A", 1, &rc, DT_CALCRECT | DT_SINGLELINE | DT_HIDEPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return rc.bottom - rc.top;
}

int text_width(HDC dc, HFONT font, const path_wstring_t& text, int height, UINT format) {
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT rc = {0, 0, 0, height};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format | DT_CALCRECT);
  ::SelectObject(dc, old);
  return rc.right - rc.left;
}

}  // namespace g_t
