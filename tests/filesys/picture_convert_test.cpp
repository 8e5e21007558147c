// The converters that widen decoded 24-bit, grey and palette pictures to 32-bit pixels, on tiny
// pictures whose rows are padded and stored bottom-up.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "filesys/filesys_t.h"

namespace {

using g_t::filesys_t;

// Pixels of a converted picture as "bgra" quadruples, row after row as stored.
std::vector<uint32_t> take(void* block, int count) {
  std::vector<uint32_t> out(static_cast<const uint32_t*>(block), static_cast<const uint32_t*>(block) + count);
  std::free(block);
  return out;
}

uint32_t bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return b | g << 8 | r << 16 | uint32_t(a) << 24; }

TEST(picture_converters, a_24_bit_picture_of_odd_width_skips_the_row_padding_and_becomes_opaque) {
  // 3 x 2: rows of 9 bytes padded to 12; the padding holds bytes that must not show.
  const uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,  //
                          10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
  std::vector<uint32_t> out = take(filesys_t::convert_24bit_to_32bit(rows, 3, 2), 6);
  EXPECT_EQ(out, (std::vector<uint32_t>{bgra(1, 2, 3, 255), bgra(4, 5, 6, 255), bgra(7, 8, 9, 255),
                                        bgra(10, 11, 12, 255), bgra(13, 14, 15, 255), bgra(16, 17, 18, 255)}));
}

TEST(picture_converters, an_8_bit_grey_picture_gives_equal_colours_row_by_row) {
  // 3 x 2: rows of 3 bytes padded to 4; the first stored row (the bottom one) stays first.
  const uint8_t rows[] = {0, 128, 255, 0xEE, 7, 8, 9, 0xEE};
  std::vector<uint32_t> out = take(filesys_t::convert_8bit_to_32bit(rows, 3, 2), 6);
  EXPECT_EQ(out, (std::vector<uint32_t>{bgra(0, 0, 0, 255), bgra(128, 128, 128, 255), bgra(255, 255, 255, 255),
                                        bgra(7, 7, 7, 255), bgra(8, 8, 8, 255), bgra(9, 9, 9, 255)}));
}

// A BITMAPINFO of an 8-bit picture with the given palette (announced count `used`).
std::string palette_info(int width, int height, const std::vector<RGBQUAD>& palette, DWORD used) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biClrUsed = used;
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  out.append(reinterpret_cast<const char*>(palette.data()), palette.size() * sizeof(RGBQUAD));
  return out;
}

TEST(picture_converters, a_palette_picture_takes_its_size_and_colours_from_the_header) {
  const std::vector<RGBQUAD> palette = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
  std::string info = palette_info(3, 2, palette, 3);
  const uint8_t rows[] = {2, 1, 0, 0xEE, 0, 0, 1, 0xEE};
  std::vector<uint32_t> out = take(filesys_t::convert_8bit_pallet_to_32bit(
                                       rows, reinterpret_cast<const BITMAPINFO*>(info.data()), int(info.size())),
                                   6);
  EXPECT_EQ(out, (std::vector<uint32_t>{bgra(70, 80, 90, 255), bgra(40, 50, 60, 255), bgra(10, 20, 30, 255),
                                        bgra(10, 20, 30, 255), bgra(10, 20, 30, 255), bgra(40, 50, 60, 255)}));
}

TEST(picture_converters, indices_past_the_palette_come_out_opaque_black) {
  const std::vector<RGBQUAD> palette = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
  struct {
    const char* what;
    DWORD used;     // the count the header announces
    size_t cut;     // palette entries left out of the block
  } cases[] = {
      {"the announced count is smaller than the block", 2, 0},
      {"the block ends before the announced count", 3, 1},
      {"an announced 0 means 256, but the block holds 2", 0, 1},
  };
  for (auto& c : cases) {
    std::string info = palette_info(4, 1, palette, c.used);
    info.resize(info.size() - c.cut * sizeof(RGBQUAD));
    const uint8_t rows[] = {0, 1, 2, 255};
    std::vector<uint32_t> out = take(filesys_t::convert_8bit_pallet_to_32bit(
                                         rows, reinterpret_cast<const BITMAPINFO*>(info.data()), int(info.size())),
                                     4);
    EXPECT_EQ(out, (std::vector<uint32_t>{bgra(10, 20, 30, 255), bgra(40, 50, 60, 255), bgra(0, 0, 0, 255),
                                          bgra(0, 0, 0, 255)}))
        << c.what;
  }
}

TEST(picture_converters, empty_or_oversized_pictures_give_nothing) {
  const uint8_t rows[16] = {};
  struct {
    int width, height;
  } cases[] = {{0, 2}, {2, 0}, {-3, 2}, {2, -1}, {65536, 65536}};
  for (auto& c : cases) {
    EXPECT_EQ(filesys_t::convert_24bit_to_32bit(rows, c.width, c.height), nullptr) << c.width << "x" << c.height;
    EXPECT_EQ(filesys_t::convert_8bit_to_32bit(rows, c.width, c.height), nullptr) << c.width << "x" << c.height;
    std::string info = palette_info(c.width, c.height, {}, 0);
    EXPECT_EQ(filesys_t::convert_8bit_pallet_to_32bit(rows, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                                      int(info.size())),
              nullptr)
        << c.width << "x" << c.height;
  }
}

}  // namespace
