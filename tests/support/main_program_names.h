// The names a running main program is found by, derived from its application name: its application
// window's class and title and its single-instance mutex (each cut to what the program can hold).
#pragma once
#include <windows.h>

#include <string>

namespace g_t::test {

struct main_program_names_t {
  std::wstring cls, title, mutex;
  explicit main_program_names_t(const std::wstring& app)
      : cls(cut(app + L"_app_window_t", 256)), title(cut(app + L"_app_window", 512)),
        mutex(cut(L"Global\\" + app + L"_mutex", 512)) {}

 private:
  static std::wstring cut(std::wstring s, size_t capacity) {
    if (s.size() >= capacity) s.resize(capacity - 1);
    return s;
  }
};

inline bool mutex_exists(const std::wstring& name) {
  HANDLE h = ::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  if (h) ::CloseHandle(h);
  return h != nullptr;
}

}  // namespace g_t::test
