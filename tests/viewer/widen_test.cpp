// Decoded pictures from a host widened to 32 bits per pixel, and replies whose headers the loader must
// not trust.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/open/picture_widen.h"

namespace {

// A reply header of `size` bytes: the 40-byte header, then palette entries (blue, green, red, 0) = (i, 100,
// 200 - i, 0) for entry i.
std::vector<uint8_t> header(int w, int h, int bits, int size) {
  std::vector<uint8_t> out(size);
  BITMAPINFOHEADER hd = {sizeof hd, w, h, 1, static_cast<WORD>(bits), BI_RGB};
  std::memcpy(out.data(), &hd, sizeof hd);
  // Only entries that fit whole are written: 40 bytes hold none, 44 one, 48 two, and 1064 the 256
  // that 8-bit indices can reach.
  for (int i = 0; 40 + 4 * i + 4 <= size; ++i) {
    out[40 + 4 * i] = static_cast<uint8_t>(i);
    out[41 + 4 * i] = 100;
    // Past entry 200 the cast wraps modulo 256: entry 255 gives 200 - 255 = -55, stored as 201,
    // the red byte the palette case expects.
    out[42 + 4 * i] = static_cast<uint8_t>(200 - i);
  }
  return out;
}

std::vector<uint8_t> widened(const std::vector<uint8_t>& info, const std::vector<uint8_t>& pixels, bool* ok) {
  g_t::widened_picture_t out;
  *ok = g_t::widen_picture(reinterpret_cast<const BITMAPINFO*>(info.data()), static_cast<int>(info.size()),
                           pixels.data(), pixels.size(), &out);
  std::vector<uint8_t> bytes;
  // The bytes are copied out before converted is freed, since pixels may point into that buffer; a
  // refused picture yields an empty vector.
  if (*ok) bytes.assign(static_cast<const uint8_t*>(out.pixels), static_cast<const uint8_t*>(out.pixels) + out.width * out.height * 4);
  std::free(out.converted);
  return bytes;
}

// Source rows are padded to multiples of 4 bytes: three 24-bit pixels take 9 bytes, so 12. The
// 0xEE filler must never show up in the output. Widened pixels get 255 as fourth byte, while
// 32-bit input keeps its own. The single entry of the 44-byte header is expected to be ignored,
// each index becoming a grey level.
TEST(viewer_widening, each_depth_comes_out_as_32_bit_pixels_in_the_replys_row_order) {
  struct {
    const char* label;
    std::vector<uint8_t> info, pixels, expected;
  } cases[] = {
      {"24-bit, 3 px wide: 12-byte rows",
       header(3, 2, 24, 40),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE, 0xEE},
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 11, 12, 13, 255, 14, 15, 16, 255, 17, 18, 19, 255}},
      {"8-bit with a 44-byte header: grey", header(3, 1, 8, 44), {7, 0, 255, 0xEE},
       {7, 7, 7, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"8-bit with a 1064-byte header: the palette", header(2, 2, 8, 1064), {0, 9, 0xEE, 0xEE, 255, 1, 0xEE, 0xEE},
       {0, 100, 200, 255, 9, 100, 191, 255, 255, 100, 201, 255, 1, 100, 199, 255}},
      {"8-bit with two palette entries: an index past them is black", header(2, 1, 8, 48), {1, 200, 0xEE, 0xEE},
       {1, 100, 199, 255, 0, 0, 0, 255}},
      {"32-bit as it is", header(1, 2, 32, 40), {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(widened(c.info, c.pixels, &ok), c.expected) << c.label;
    EXPECT_TRUE(ok) << c.label;
  }
}

// The short blocks miss by exactly one byte: 2 rows of 12 need 24, and 2 rows of 5 padded to 8
// need 16. Where 64 bytes are given, the block is large enough for the stated size, so the header
// alone must cause the refusal. 40000 x 20000 x 4 is 3,200,000,000, above 2,147,483,647.
TEST(viewer_widening, a_reply_whose_header_does_not_fit_its_pixels_decodes_nothing) {
  struct {
    const char* label;
    std::vector<uint8_t> info;
    size_t pixel_bytes;
  } cases[] = {
      {"24-bit block one byte short", header(3, 2, 24, 40), 23},
      {"8-bit block one byte short", header(5, 2, 8, 44), 15},
      {"width 0", header(0, 2, 32, 40), 64},
      {"negative width", header(-3, 2, 32, 40), 64},
      {"height 0", header(2, 0, 32, 40), 64},
      {"top-down (negative height)", header(2, -2, 32, 40), 64},
      {"more than 2^31 - 1 bytes at 32 bits", header(40000, 20000, 32, 40), SIZE_MAX},
      {"16 bits per pixel", header(2, 2, 16, 40), 64},
      {"a header shorter than 40 bytes", header(2, 2, 32, 36), 64},
  };
  for (const auto& c : cases) {
    // SIZE_MAX is only claimed to widen_picture; 16 bytes really exist, so that case must be
    // refused before any pixel is read.
    std::vector<uint8_t> pixels(c.pixel_bytes == SIZE_MAX ? 16 : c.pixel_bytes);
    g_t::widened_picture_t out;
    EXPECT_FALSE(g_t::widen_picture(reinterpret_cast<const BITMAPINFO*>(c.info.data()), static_cast<int>(c.info.size()),
                                    pixels.data(), c.pixel_bytes, &out))
        << c.label;
    // Nothing here frees out, so a refusal must not leave a buffer behind.
    EXPECT_EQ(out.converted, nullptr) << c.label;
  }
}

}  // namespace
