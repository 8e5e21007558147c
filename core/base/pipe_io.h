// Whole transfers on a synchronous byte-mode pipe: a short read or write is a broken pipe. Any thread.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace g_t {

// Reads exactly `count` bytes; false when the pipe ends or fails first.
inline bool read_exact(HANDLE pipe, void* bytes, size_t count) {
  auto* p = static_cast<uint8_t*>(bytes);
  while (count) {
    DWORD part = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count), n = 0;
    if (!::ReadFile(pipe, p, part, &n, nullptr) || n == 0) return false;
    p += n;
    count -= n;
  }
  return true;
}

// Writes all `count` bytes; false when the pipe ends or fails first.
inline bool write_all(HANDLE pipe, const void* bytes, size_t count) {
  auto* p = static_cast<const uint8_t*>(bytes);
  while (count) {
    DWORD part = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count), n = 0;
    if (!::WriteFile(pipe, p, part, &n, nullptr) || n == 0) return false;
    p += n;
    count -= n;
  }
  return true;
}

}  // namespace g_t
