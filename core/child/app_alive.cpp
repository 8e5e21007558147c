// The main-program liveness probe of the child processes; any thread.
#include <string>

#include "core/base/app_name.h"
#include "core/child/child_process.h"

namespace g_t {

bool is_app_alive(const wchar_t* app_name) {
  std::wstring name(app_name);
  std::wstring cls = name + L"_app_window_t", title = name + L"_app_window";
  if (cls.size() >= class_name_capacity) cls.resize(class_name_capacity - 1);
  if (title.size() >= app_name_capacity) title.resize(app_name_capacity - 1);
  if (::FindWindowExW(nullptr, nullptr, cls.c_str(), title.c_str())) return true;
  std::wstring mutex_name = L"Global\\" + name + L"_mutex";
  if (mutex_name.size() >= app_name_capacity) mutex_name.resize(app_name_capacity - 1);
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, mutex_name.c_str());
  if (mutex) {
    ::CloseHandle(mutex);
    return true;
  }
  // A mutex that exists but may not be opened by us still means the main program runs.
  return ::GetLastError() == ERROR_ACCESS_DENIED;
}

bool is_app_alive() { return is_app_alive(get_app_name()); }

}  // namespace g_t
