// Code-page conversions, path tests, message and font tests.
#include "core/base/text_utils.h"

#include "core/base/code_page_text.h"

#include <cstring>
#include <cwchar>

namespace g_t {

UINT (*g_ansi_code_page)() = [] { return ::GetACP(); };

namespace {

bool is_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// UTF-8 spells every character but a lone surrogate. WideCharToMultiByte takes neither a default
// character nor WC_NO_BEST_FIT_CHARS for it (the call fails, and every text would come out empty), so
// lone surrogates become the default character here.
std::string to_utf8(const wchar_t* text, const char* default_char, bool* used_default) {
  std::wstring whole(text);
  bool used = false;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (!is_surrogate(whole[i])) continue;
    if (whole[i] <= 0xDBFF && i + 1 < whole.size() && whole[i + 1] >= 0xDC00 && whole[i + 1] <= 0xDFFF) {
      ++i;  // a pair
      continue;
    }
    whole[i] = default_char ? static_cast<wchar_t>(static_cast<unsigned char>(*default_char)) : L'?';
    used = true;
  }
  if (used_default) *used_default = used;
  int n = ::WideCharToMultiByte(CP_UTF8, 0, whole.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, whole.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(n - 1);
  return out;
}

// Without WC_NO_BEST_FIT_CHARS a character the code page lacks may turn into a look-alike without
// counting as substituted: U+00A5 becomes a backslash under 932 and U+FF0F a slash under 1252, both
// path separators.
std::string to_ansi(UINT code_page, const wchar_t* text, const char* default_char, bool* used_default) {
  if (!text || !*text) return {};
  if (code_page == CP_UTF8) return to_utf8(text, default_char, used_default);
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

// The text decoded from the code page; false when its bytes are no text of it.
bool decode_strict(UINT code_page, const char* text, size_t size, std::wstring& out) {
  out.clear();
  if (size == 0) return true;
  int n = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, static_cast<int>(size), nullptr, 0);
  if (n <= 0) return false;
  out.resize(n);
  return ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, static_cast<int>(size), out.data(), n) == n;
}

}  // namespace

std::string wide_to_code_page_checked(UINT code_page, const wchar_t* text) {
  bool used_default = false;
  std::string out = to_ansi(code_page, text, nullptr, &used_default);
  return used_default ? std::string() : out;
}

std::string wide_to_code_page(UINT code_page, const wchar_t* text) { return to_ansi(code_page, text, "@", nullptr); }

std::wstring code_page_to_wide(UINT code_page, const char* text) {
  if (!text || !*text) return {};
  // UTF-8 takes no MB_PRECOMPOSED: the call would fail.
  const DWORD flags = code_page == CP_UTF8 ? 0 : MB_PRECOMPOSED;
  int n = ::MultiByteToWideChar(code_page, flags, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(n, L'\0');
  ::MultiByteToWideChar(code_page, flags, text, -1, out.data(), n);
  out.resize(n - 1);
  return out;
}

std::string wide_to_ansi_checked(const wchar_t* text) { return wide_to_code_page_checked(g_ansi_code_page(), text); }

std::string wide_to_ansi(const wchar_t* text) { return wide_to_code_page(g_ansi_code_page(), text); }

std::wstring ansi_to_wide(const char* text) { return code_page_to_wide(g_ansi_code_page(), text); }

size_t ansi_char_bytes(const char* p) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return 1;
  const UINT code_page = g_ansi_code_page();
  if (code_page == CP_UTF8) return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return ::IsDBCSLeadByteEx(code_page, c) ? 2 : 1;
}

bool ansi_same_name(const char* a, size_t a_size, const char* b, size_t b_size) {
  if (a_size == b_size && std::memcmp(a, b, a_size) == 0) return true;
  const UINT code_page = g_ansi_code_page();
  std::wstring wa, wb;
  if (!decode_strict(code_page, a, a_size, wa) || !decode_strict(code_page, b, b_size, wb)) return false;
  return ::CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()), TRUE) ==
         CSTR_EQUAL;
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

std::wstring system_error_text(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring out(text ? text : L"", n);
  if (text) ::LocalFree(text);
  while (!out.empty() && (out.back() == L'\r' || out.back() == L'\n' || out.back() == L' ')) out.pop_back();
  return out.empty() ? L"error " + std::to_wstring(error) : out;
}

}  // namespace g_t
