// The table of UI texts: the Japanese source text is the key, a ".lang" file may replace it. Built on
// first use; read-only afterwards, so lookups may come from any thread.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace g_t {

class language_t {
 public:
  // The table of the file that the setting `lang` names, in "languages\" under the program folder.
  static language_t* inst();
  // An empty table that has not tried a file yet (`get_text` refuses it until `set_path`).
  language_t() = default;
  // Loads "languages\<lang>" under `dir` (a folder with a trailing backslash) and lists the ".lang"
  // files there.
  language_t(const std::wstring& dir, const std::wstring& lang);

  // The text for `key`, or `key` itself (the same pointer) when there is none.
  const wchar_t* get_text(const wchar_t* key) const;
  // The text for `key`, a format with one "%d" ("%%" aside), when the translation is such a format
  // too; else `key`: a language file is outside input, and printf must not read what is not passed.
  const wchar_t* get_int_format(const wchar_t* key) const;

  // Loads the table from a UTF-16 little-endian file (a leading byte-order mark is skipped). A missing,
  // unreadable or short file leaves the table empty. True when a table was read.
  bool set_path(const wchar_t* path);
  // Replaces the entries by those of `text`: blanks, key, "=", blanks, text, ";" per entry; a backslash
  // keeps the next "=" or ";" from ending the key or text.
  void read(const wchar_t* text);
  static const wchar_t* read_ident(const wchar_t* p, std::wstring& key);
  static const wchar_t* read_text(const wchar_t* p, std::wstring& text);

  const std::vector<std::wstring>& languages() const { return languages_; }
  const std::map<std::wstring, std::wstring>& texts() const { return texts_; }
  bool is_init = false;

 private:
  std::map<std::wstring, std::wstring> texts_;
  std::vector<std::wstring> languages_;
};

}  // namespace g_t
