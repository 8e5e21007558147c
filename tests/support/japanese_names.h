// Names a Japanese user gives files, with their bytes in code page 932 and in UTF-8, and a scope that
// makes the ANSI conversions those of another system code page. Test thread.
#pragma once
#include <windows.h>

#include <string>

#include "core/base/text_utils.h"

namespace g_t::test {

struct japanese_name_t {
  const char* what;
  const wchar_t* stem;
  const char* cp932;  // null: code page 932 cannot hold it, and every character becomes '@'
  const char* utf8;
};

inline const japanese_name_t japanese_names[] = {
    {"kana", L"\u304b\u306a\u30ab\u30ca", "\x82\xa9\x82\xc8\x83\x4a\x83\x69",
     "\xe3\x81\x8b\xe3\x81\xaa\xe3\x82\xab\xe3\x83\x8a"},
    {"kanji", L"\u5915\u713c\u3051\u7a7a", "\x97\x5b\x8f\xc4\x82\xaf\x8b\xf3",
     "\xe5\xa4\x95\xe7\x84\xbc\xe3\x81\x91\xe7\xa9\xba"},
    {"kanji whose trail byte is a backslash", L"\u8868\u7d19", "\x95\x5c\x8e\x86", "\xe8\xa1\xa8\xe7\xb4\x99"},
    {"katakana whose trail byte is a backslash", L"\u30bd\u30d5\u30c8", "\x83\x5c\x83\x74\x83\x67",
     "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88"},
    {"hangul, outside code page 932", L"\ud55c\uae00", nullptr, "\xed\x95\x9c\xea\xb8\x80"},
};

// The name as a program reads it back from its ANSI form under the code page: whole, or an '@' for each
// character the code page lacks (code page 1252 lacks all of them).
inline std::wstring held_name(const japanese_name_t& name, UINT code_page) {
  const bool whole = code_page == CP_UTF8 || (code_page == 932 && name.cp932);
  return whole ? std::wstring(name.stem) : std::wstring(std::wcslen(name.stem), L'@');
}

// The ANSI conversions (and the double-byte rules of the plug-in host's names) as under another system
// code page, for the scope's life. The system's own "A" functions keep the process's code page.
class ansi_code_page_scope_t {
 public:
  explicit ansi_code_page_scope_t(UINT code_page) : saved_(g_t::g_ansi_code_page) {
    current() = code_page;
    g_t::g_ansi_code_page = [] { return current(); };
  }
  ~ansi_code_page_scope_t() { g_t::g_ansi_code_page = saved_; }
  ansi_code_page_scope_t(const ansi_code_page_scope_t&) = delete;
  ansi_code_page_scope_t& operator=(const ansi_code_page_scope_t&) = delete;

 private:
  static UINT& current() {
    static UINT code_page = 0;
    return code_page;
  }
  UINT (*saved_)();
};

}  // namespace g_t::test
