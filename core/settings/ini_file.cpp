// Private-profile access to one settings file. Called on the thread that reads or writes the settings.
#include "core/settings/ini_file.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

#include "core/base/handles.h"

namespace g_t {

bool ini_file_t::exists() const { return ::GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

void ini_file_t::create_with_bom() const {
  if (exists()) return;
  // A first run may find no per-user folder yet.
  size_t slash = path_.find_last_of(L'\\');
  // Creates missing parent folders as well. The result is not needed: without the folder,
  // CreateFileW fails and the function returns.
  if (slash != std::wstring::npos) ::SHCreateDirectoryExW(nullptr, path_.substr(0, slash).c_str(), nullptr);
  // CREATE_NEW fails if the file has appeared since the check above, so existing content is never
  // cut off.
  file_handle_t file(::CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  // The byte-order mark of little-endian UTF-16.
  const unsigned char bom[2] = {0xFF, 0xFE};
  DWORD written = 0;
  ::WriteFile(file.get(), bom, sizeof bom, &written, nullptr);
}

int ini_file_t::read_int(const wchar_t* section, const wchar_t* key, int fallback) const {
  // The system returns an unsigned number; the cast restores negative values, such as the wheel
  // direction -1 in "keys.ini".
  return static_cast<int>(::GetPrivateProfileIntW(section, key, fallback, path_.c_str()));
}

std::wstring ini_file_t::read_text(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) const {
  wchar_t buffer[text_capacity];
  // Leaves an empty text should the call write nothing.
  buffer[0] = 0;
  ::GetPrivateProfileStringW(section, key, fallback, buffer, text_capacity, path_.c_str());
  return buffer;
}

std::optional<std::wstring> ini_file_t::stored(const wchar_t* section, const wchar_t* key) const {
  static const wchar_t sentinel[] = L"aaaaaaaDefbbbbb";
  std::wstring text = read_text(section, key, sentinel);
  // A key that exists with an empty value returns here as an empty text, which keeps it apart from
  // a missing key.
  if (text != sentinel) return text;
  // Either missing or holding the sentinel itself: a missing key gives the empty fallback.
  if (read_text(section, key, L"").empty()) return std::nullopt;
  // The key really holds the sentinel's text, since the empty fallback did not come back.
  return text;
}

void ini_file_t::write_text(const wchar_t* section, const wchar_t* key, const wchar_t* value) const {
  ::WritePrivateProfileStringW(section, key, value, path_.c_str());
}

void ini_file_t::write_int(const wchar_t* section, const wchar_t* key, int value) const {
  write_text(section, key, std::to_wstring(value).c_str());
}

// A null value makes the system delete the key instead of emptying it.
void ini_file_t::remove(const wchar_t* section, const wchar_t* key) const {
  ::WritePrivateProfileStringW(section, key, nullptr, path_.c_str());
}

void ini_file_t::update_text(const wchar_t* section, const wchar_t* key, const std::wstring& value) const {
  auto old = stored(section, key);
  if (!old || *old != value) write_text(section, key, value.c_str());
}

void ini_file_t::update_int(const wchar_t* section, const wchar_t* key, int value) const {
  auto old = stored(section, key);
  // Compares as numbers, so a stored "007" is left alone when the value is 7. `old` is checked
  // first because a missing key also reads as 0 here and would never be written for the value 0.
  if (old && read_int(section, key, 0) == value) return;
  std::wstring text = std::to_wstring(value);
  if (!old || *old != text) write_text(section, key, text.c_str());
}

// With section, key and value all null, the call changes no key and only flushes the cache.
void ini_file_t::flush() const { ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, path_.c_str()); }

// "keys_cmd[%d]" with 12 gives "keys_cmd[12]". The format must hold exactly one "%d", and the
// result has to fit in 127 characters.
std::wstring indexed_key(const wchar_t* format, int i) {
  wchar_t key[128];
  std::swprintf(key, 128, format, i);
  return key;
}

// The same for two indexes: "filter[%d][%d]" with 2 and 0 gives "filter[2][0]".
std::wstring indexed_key(const wchar_t* format, int i, int j) {
  wchar_t key[128];
  std::swprintf(key, 128, format, i, j);
  return key;
}

}  // namespace g_t
