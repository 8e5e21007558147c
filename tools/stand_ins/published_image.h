// The image a test target publishes for the capture stand-in: a named section that the target's process
// writes and the stand-in reads on its own capture thread, so frames never wait on the target's thread
// (as the system capture's do not). Any thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace g_t::test {

// The section starts with this header; width x height BGRA pixels follow, rows top-down.
struct published_image_t {
  uint32_t width;
  uint32_t height;
};

constexpr uint32_t published_image_bytes = 16u << 20;  // room for 2048 x 2048 pixels

// "velkin_published_image_" + the window handle in hexadecimal (handles are 32-bit values in both builds).
inline std::wstring published_image_name(HWND window) {
  wchar_t name[64];
  swprintf(name, 64, L"velkin_published_image_%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
  return name;
}

}  // namespace g_t::test
