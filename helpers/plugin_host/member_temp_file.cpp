// Temporary member files with safe names. Request thread.
#include "helpers/plugin_host/member_temp_file.h"

#include <shlwapi.h>

#include <cstring>

#include "core/base/handles.h"
#include "core/base/temp_file.h"
#include "core/base/text_utils.h"
#include "helpers/plugin_host/dot_net_record.h"

namespace g_t {
namespace {

constexpr size_t max_base = 200;  // bytes of the name before its extension
constexpr size_t max_ext = 32;

bool is_device_name(const std::string& base) {
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : devices)
    if (_stricmp(base.c_str(), d) == 0) return true;
  // COM1 to COM9 and LPT1 to LPT9
  return base.size() == 4 && (_strnicmp(base.c_str(), "COM", 3) == 0 || _strnicmp(base.c_str(), "LPT", 3) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

std::string cut(const std::string& text, size_t max) {
  std::string out(max + 1, '\0');
  copy_ansi_cut(text, out.data(), out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

}  // namespace

std::string safe_member_file_name(const char* name) {
  std::string s;
  for (const char* p = name; *p;) {
    // Trail bytes of a double-byte character may look like '\' or '|': keep characters whole.
    size_t bytes = ansi_char_bytes(p);
    for (size_t i = 1; i < bytes; ++i)
      if (!p[i]) bytes = 1;  // cut by the end: a byte of its own
    if (bytes > 1) {
      s.append(p, bytes);
      p += bytes;
      continue;
    }
    auto c = static_cast<unsigned char>(*p++);
    s += c < 0x20 || std::strchr("<>:\"/\\|?*", c) ? '_' : static_cast<char>(c);
  }
  // Windows drops trailing dots and spaces, which would turn "..", "a." into other names.
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  std::string base = s, ext;
  if (size_t dot = s.rfind('.'); dot != std::string::npos) {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
  base = cut(base, max_base);
  ext = cut(ext, max_ext);
  std::string device_part = base.substr(0, base.find('.'));
  while (!device_part.empty() && device_part.back() == ' ') device_part.pop_back();
  if (base.empty() || is_device_name(device_part)) base = "_" + base;
  return ext.empty() ? base : base + "." + ext;
}

HANDLE create_temp_file(const char* name, std::string& path) {
  path.clear();
  std::wstring wide_path;
  HANDLE file = make_temp_file(ansi_to_wide(safe_member_file_name(name).c_str()).c_str(), wide_path);
  if (file == INVALID_HANDLE_VALUE) return file;
  // The main program opens the file by its ANSI path: a temporary folder outside the code page
  // cannot be named to it.
  path = wide_to_ansi_checked(wide_path.c_str());
  if (path.empty()) {
    ::CloseHandle(file);
    ::DeleteFileW(wide_path.c_str());
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool write_member_file(const char* name, const void* bytes, size_t size, std::string& path) {
  file_handle_t file(create_temp_file(name, path));
  if (!file) return false;
  DWORD written = 0;
  if (::WriteFile(file.get(), bytes, static_cast<DWORD>(size), &written, nullptr) && written == size) return true;
  // A partial member must not pass for the whole one.
  file.reset();
  ::DeleteFileA(path.c_str());
  path.clear();
  return false;
}

}  // namespace g_t
