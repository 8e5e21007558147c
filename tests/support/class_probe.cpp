// Loading the class probe into a running program and reading its list. Test thread.
#include "tests/support/class_probe.h"

#include <psapi.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "tests/support/sandbox.h"

namespace g_t::test {

namespace {

// Runs `start` in `process` with `param` and waits for its end (10 s at most); its exit code, or -1.
long run_remote(HANDLE process, LPTHREAD_START_ROUTINE start, void* param) {
  HANDLE thread = ::CreateRemoteThread(process, nullptr, 0, start, param, 0, nullptr);
  if (!thread) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (::WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0 || !::GetExitCodeThread(thread, &code)) code = static_cast<DWORD>(-1);
  ::CloseHandle(thread);
  return static_cast<long>(code);
}

// A copy of `text` in the memory of `process` (freed with the process).
void* remote_text(HANDLE process, const std::wstring& text) {
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  void* copy = ::VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (copy && !::WriteProcessMemory(process, copy, text.c_str(), bytes, nullptr)) return nullptr;
  return copy;
}

// Where `dll` (full path) is loaded in `process`; null when it is not.
HMODULE remote_module(HANDLE process, const std::wstring& dll) {
  std::vector<HMODULE> modules(1024);
  DWORD bytes = 0;
  if (!::EnumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes))
    return nullptr;
  modules.resize(std::min<size_t>(modules.size(), bytes / sizeof(HMODULE)));
  for (HMODULE m : modules) {
    wchar_t name[MAX_PATH] = {};
    if (::GetModuleFileNameExW(process, m, name, MAX_PATH) && ::lstrcmpiW(name, dll.c_str()) == 0) return m;
  }
  return nullptr;
}

}  // namespace

std::map<std::wstring, window_class_info_t> read_window_classes(HANDLE process, const std::wstring& probe_dll,
                                                                 const std::wstring& list_file) {
  std::map<std::wstring, window_class_info_t> classes;
  // The system DLLs lie at the same address in every process of the session, so this process's
  // LoadLibraryW is the program's too; the probe's function lies at the same offset in both copies.
  auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
  void* dll_text = remote_text(process, probe_dll);
  // The loader's answer, a module handle, does not fit the thread's exit code: the module list tells.
  if (!dll_text) return classes;
  run_remote(process, load, dll_text);
  HMODULE remote = remote_module(process, probe_dll);
  HMODULE local = ::LoadLibraryW(probe_dll.c_str());
  if (!remote || !local) return classes;
  const auto offset = reinterpret_cast<const char*>(::GetProcAddress(local, "write_window_classes")) -
                      reinterpret_cast<const char*>(local);
  auto write = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<char*>(remote) + offset);
  void* list_text = remote_text(process, list_file);
  if (!list_text || run_remote(process, write, list_text) != 0) return classes;

  std::istringstream lines(read_file_bytes(list_file));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, style;
    window_class_info_t info;
    if (!std::getline(fields, name, '\t') || !std::getline(fields, style, '\t') ||
        !std::getline(fields, info.cursor, '\t') || !std::getline(fields, info.brush))
      continue;
    info.style = static_cast<UINT>(std::stoul(style, nullptr, 16));
    classes[widen(name)] = info;
  }
  return classes;
}

}  // namespace g_t::test
