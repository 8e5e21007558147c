// Application name, program folder and per-user folder lookups.
#include "core/base/app_name.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace g_t {

std::wstring module_dir_from_path(const std::wstring& exe_path) {
  std::wstring dir = exe_path.substr(0, exe_path.find_last_of(L'\\') + 1);
  if (dir.compare(0, 2, L"\\\\") != 0) dir.insert(0, L"\\\\?\\");
  return dir;
}

std::wstring get_module_dir() {
  static const std::wstring dir = [] {
    std::vector<wchar_t> buf(32000);
    DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    return module_dir_from_path(std::wstring(buf.data(), n));
  }();
  return dir;
}

std::wstring without_long_prefix(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0 && path.compare(4, 4, L"UNC\\") != 0) return path.substr(4);
  return path;
}

namespace {

struct app_name_holder_t {
  wchar_t name[app_name_capacity];
  app_name_holder_t() {
    wcscpy(name, L"velkin_player");
    std::wstring path = get_module_dir() + L"app_name.ini";
    // The profile functions predate long paths: use the plain form where it fits.
    std::wstring plain = without_long_prefix(path);
    const std::wstring& use = plain.size() < MAX_PATH ? plain : path;
    DWORD attr = ::GetFileAttributesW(use.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return;
    wchar_t value[app_name_capacity];
    ::GetPrivateProfileStringW(L"global", L"app_name", L"velkin_player", value, app_name_capacity,
                               use.c_str());
    wcscpy(name, value);
  }
};

}  // namespace

const wchar_t* get_app_name() {
  static const app_name_holder_t holder;  // other first callers wait until it is read
  return holder.name;
}

std::wstring make_app_derived_name(const wchar_t* prefix, const wchar_t* suffix, size_t capacity) {
  std::wstring name = std::wstring(prefix) + get_app_name() + suffix;
  if (name.size() >= capacity) name.resize(capacity - 1);
  return name;
}

std::wstring make_pipe_name(const wchar_t* suffix) {
  return make_app_derived_name(L"\\\\.\\pipe\\", suffix, pipe_name_capacity);
}

std::wstring get_user_dir() {
  wchar_t appdata[512];
  DWORD n = ::ExpandEnvironmentStringsW(L"%APPDATA%", appdata, 512);
  if (n == 0 || n > 512) appdata[0] = 0;
  return std::wstring(appdata) + L"\\" + get_app_name() + L"\\";
}

}  // namespace g_t
