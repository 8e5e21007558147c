// The folder of 10,000 subfolders that the tree and suggestion benchmarks open, beside the build's
// program folder; made on the first run, and a marker file says it is complete.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/base/app_name.h"

constexpr int bench_folder_count = 10000;

inline std::wstring bench_folder() {
  std::wstring relative = g_t::without_long_prefix(g_t::get_module_dir()) + L"..\\tree_bench_data";
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
  std::wstring root = full;
  ::CreateDirectoryW(root.c_str(), nullptr);
  std::wstring dir = root + L"\\folders";
  std::wstring marker = root + L"\\folders.complete";
  if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return dir;
  std::printf("making %d folders (once)...\n", bench_folder_count);
  ::CreateDirectoryW(dir.c_str(), nullptr);
  for (int i = 0; i < bench_folder_count; ++i)
    ::CreateDirectoryW((dir + L"\\folder " + std::to_wstring(i)).c_str(), nullptr);
  HANDLE f = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  return dir;
}
