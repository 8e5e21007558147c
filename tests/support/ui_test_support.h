// Helpers of the tests of windows: COM on the test thread, message pumping, screen capture.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace g_t::test {

// Initialises COM (apartment threaded) on the calling thread once.
void init_com();

// Handles every queued message of the calling thread, for about `ms` milliseconds.
void pump_messages(DWORD ms);

// A picture in 32-bit BGRA rows, top row first.
struct capture_t {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
  // Writes a 32-bit BMP file.
  bool save_bmp(const std::wstring& path) const;
  // Pixels whose colour differs from `other`'s; -1 when the sizes differ.
  int pixels_apart(const capture_t& other) const;
  // Pixels that are not black (each channel below 8).
  int lit_pixels() const;
};

// What the window shows in its client area, also where other windows cover it.
capture_t capture_window(HWND window);
// What the screen shows in `area`, windows of other programs included.
capture_t capture_screen(const RECT& area);
// The contents of a memory DC's bitmap.
capture_t capture_dc(HDC dc, int width, int height);

// The characters of `text` that `font` has no glyph of its own for (GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS), which a window draws as empty boxes; empty when it draws them all.
// A null font is the system font, as a control without WM_SETFONT draws.
std::wstring missing_glyphs(HFONT font, const std::wstring& text);
// The face `font` is drawn with, after the system's substitutions.
std::wstring drawn_face(HFONT font);
// The font the system draws menus with (its non-client metrics); the caller deletes it.
HFONT system_menu_font();

inline int red(uint32_t c) { return (c >> 16) & 0xFF; }
inline int green(uint32_t c) { return (c >> 8) & 0xFF; }
inline int blue(uint32_t c) { return c & 0xFF; }

}  // namespace g_t::test
