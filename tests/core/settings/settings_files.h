// Test helpers for the settings files: a private per-user folder, UTF-16 files written and parsed
// byte by byte, independent of the system's profile functions.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/sandbox.h"

namespace g_t::test {

// Keys of a parsed file in file order, and their values by (section, key).
struct ini_contents_t {
  std::vector<std::pair<std::wstring, std::wstring>> keys;  // (section, key)
  std::map<std::pair<std::wstring, std::wstring>, std::wstring> values;
  bool has(const std::wstring& section, const std::wstring& key) const { return values.count({section, key}) != 0; }
  std::wstring at(const std::wstring& section, const std::wstring& key) const {
    auto it = values.find({section, key});
    return it == values.end() ? L"<missing>" : it->second;
  }
};

// Parses a UTF-16 LE file with its byte-order mark; empty when the file is missing or has no mark.
ini_contents_t parse_ini(const std::wstring& path);

// Writes `text` as a UTF-16 LE file beginning with the byte-order mark ("\n" becomes "\r\n").
void write_utf16(const std::wstring& path, const std::wstring& text);

// A private per-user folder (not created yet) and the paths of the three files in it.
struct settings_folder_t {
  sandbox_t sandbox{"cfg"};
  std::wstring dir = sandbox.user_dir();
  std::wstring config = dir + L"config.ini";
  std::wstring keys = dir + L"keys.ini";
  std::wstring ds_filters = dir + L"ds_filters.ini";
  settings_folder_t() { sandbox.make_user_dir(); }
};

}  // namespace g_t::test
