// Logging of the stand-in Susie plug-ins: each appends lines to its own "<dll>.log" beside itself,
// so a test can read what the host asked of it. Called on the host's request thread.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <cstdio>

extern "C" IMAGE_DOS_HEADER __ImageBase;

inline void spi_log(const char* format, ...) {
  char path[MAX_PATH + 8];
  DWORD n = ::GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  lstrcatA(path, ".log");
  char line[4096];
  va_list args;
  va_start(args, format);
  int len = vsnprintf(line, sizeof line - 2, format, args);
  va_end(args);
  if (len < 0) return;
  if (len > static_cast<int>(sizeof line) - 3) len = sizeof line - 3;
  line[len++] = '\r';
  line[len++] = '\n';
  // Opened through the real CreateFileA of kernel32 (the import may be patched, which is fine here).
  HANDLE f = ::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(f, line, static_cast<DWORD>(len), &written, nullptr);
  ::CloseHandle(f);
}

// GetPluginInfo answers from a table: version, name, then filter and description pairs.
inline int spi_plugin_info(const char* const* table, int entries, int index, char* buffer, int length) {
  if (index < 0 || index >= entries || length <= 0) return 0;
  int n = lstrlenA(table[index]);
  if (n >= length) n = length - 1;
  memcpy(buffer, table[index], static_cast<size_t>(n));
  buffer[n] = 0;
  return n + 1;
}
