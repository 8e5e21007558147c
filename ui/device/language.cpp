// Reading ".lang" files and looking texts up. Construction guarded; lookups on any thread.
#include "ui/device/language.h"

#include <windows.h>

#include "core/base/app_name.h"
#include "core/base/handles.h"
#include "core/base/trace.h"
#include "ui/device/ui_settings.h"

namespace g_t {

namespace {

// Anything up to 128 that is not a graphic ASCII character separates entries.
bool is_blank(wchar_t c) { return c <= 128 && !(c > 32 && c < 127); }

// Skips blanks, then takes everything up to the first `delim` that no backslash precedes (or to the
// end). Returns the position after that delimiter, or the end.
const wchar_t* read_until(const wchar_t* p, wchar_t delim, std::wstring& out) {
  while (*p && is_blank(*p)) ++p;
  const wchar_t* start = p;
  while (*p && !(*p == delim && (p == start || p[-1] != L'\\'))) ++p;
  out.assign(start, p);
  return *p ? p + 1 : p;
}

}  // namespace

language_t* language_t::inst() {
  static language_t table(get_module_dir(), g_setting_lang());
  return &table;
}

language_t::language_t(const std::wstring& dir, const std::wstring& lang) {
  set_path((dir + L"languages\\" + lang).c_str());
  WIN32_FIND_DATAW fd;
  HANDLE find = ::FindFirstFileW((dir + L"languages\\*.lang").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) languages_.push_back(fd.cFileName);
  } while (::FindNextFileW(find, &fd));
  ::FindClose(find);
}

const wchar_t* language_t::get_text(const wchar_t* key) const {
  TRACE(is_init);
  auto it = texts_.find(key);
  return it == texts_.end() ? key : it->second.c_str();
}

const wchar_t* language_t::get_int_format(const wchar_t* key) const {
  const wchar_t* text = get_text(key);
  int ints = 0, others = 0;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p != L'%') continue;
    if (p[1] == L'%') {
      ++p;
    } else if (p[1] == L'd') {
      ++ints;
      ++p;
    } else {
      ++others;
    }
  }
  return ints == 1 && others == 0 ? text : key;
}

bool language_t::set_path(const wchar_t* path) {
  is_init = true;
  texts_.clear();
  file_handle_t file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  // A language file is a few hundred kilobytes at most; anything near the 32-bit range is not one.
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 2 || size.QuadPart > 0x10000000) return false;
  DWORD bytes = static_cast<DWORD>(size.QuadPart);
  std::wstring buffer(bytes / 2 + 1, L'\0');
  DWORD got = 0;
  if (!::ReadFile(file.get(), buffer.data(), bytes, &got, nullptr) || got < bytes) return false;
  buffer[bytes / 2] = L'\0';
  // Skip the byte-order mark; a file saved without one keeps its first character.
  read(buffer.c_str() + (buffer[0] == 0xFEFF ? 1 : 0));
  return true;
}

void language_t::read(const wchar_t* text) {
  texts_.clear();
  if (!*text) return;
  const wchar_t* p = text;
  for (;;) {
    std::wstring key, value;
    p = read_ident(p, key);
    p = read_text(p, value);
    texts_[key] = value;
    if (!*p) break;
  }
}

const wchar_t* language_t::read_ident(const wchar_t* p, std::wstring& key) { return read_until(p, L'=', key); }

const wchar_t* language_t::read_text(const wchar_t* p, std::wstring& text) { return read_until(p, L';', text); }

}  // namespace g_t
