// Generated benchmark data beside the build's program folder, made on the first run and kept: the
// folder of 10,000 subfolders that the tree and suggestion benchmarks open. A marker file says that a
// generated folder is complete.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/base/app_name.h"

constexpr int bench_folder_count = 10000;

// The folder `name` beside the program folder (made when missing), without a trailing backslash.
inline std::wstring bench_data_dir(const wchar_t* name) {
  std::wstring relative = g_t::without_long_prefix(g_t::get_module_dir()) + L"..\\" + name;
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
  ::CreateDirectoryW(full, nullptr);
  return full;
}

// Whether the generated folder with this marker file is complete; `mark_complete` says it is.
inline bool bench_data_complete(const std::wstring& marker) {
  return ::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
}
inline void mark_complete(const std::wstring& marker) {
  HANDLE f = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
}

inline std::wstring bench_folder() {
  const std::wstring root = bench_data_dir(L"tree_bench_data");
  std::wstring dir = root + L"\\folders";
  std::wstring marker = root + L"\\folders.complete";
  if (bench_data_complete(marker)) return dir;
  std::printf("making %d folders (once)...\n", bench_folder_count);
  ::CreateDirectoryW(dir.c_str(), nullptr);
  for (int i = 0; i < bench_folder_count; ++i)
    ::CreateDirectoryW((dir + L"\\folder " + std::to_wstring(i)).c_str(), nullptr);
  mark_complete(marker);
  return dir;
}
