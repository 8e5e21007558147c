// Picture files for tests: a plain colour with a large label, so a screenshot tells the pages apart,
// written as PNG or JPEG through WIC. Any thread with COM initialised.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace g_t::test {

// Writes a `width` x `height` PNG filled with `rgb` (0xRRGGBB) and `label` in black at its centre;
// false when WIC or GDI refused.
bool write_label_png(const std::wstring& path, int width, int height, uint32_t rgb, const std::wstring& label);
// The same picture as a 24-bit JPEG.
bool write_label_jpeg(const std::wstring& path, int width, int height, uint32_t rgb, const std::wstring& label);

}  // namespace g_t::test
