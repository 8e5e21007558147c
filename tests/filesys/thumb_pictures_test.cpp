// Thumbnails of decoded pictures and of shell thumbnails: sizes, the alpha rules, the converters
// chosen by depth, checks of what a host sent, the JPEG and PNG chosen for the cache, halftone
// scaling and the imaging round trip of cached bytes.
#include <gtest/gtest.h>
#include <windows.h>
#include <timeapi.h>
#include <objbase.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::filesys_t;
using g_t::mmf_resource_t;
using g_t::path_t;

// A picture as a header and bottom-up rows of 32-bit pixels (packed: the rows follow the header).
struct dib_t {
  std::string bytes;
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
  uint8_t* pixels() { return reinterpret_cast<uint8_t*>(bytes.data()) + sizeof(BITMAPINFOHEADER); }
  int pixel_size() const { return static_cast<int>(bytes.size() - sizeof(BITMAPINFOHEADER)); }
};

dib_t make_dib(int width, int height, uint32_t bgra, int bits = 32) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  dib_t dib{std::string(reinterpret_cast<const char*>(&h), sizeof h)};
  for (int i = 0; i < width * height; ++i) dib.bytes.append(reinterpret_cast<const char*>(&bgra), 4);
  return dib;
}

// What a thumbnail region holds.
struct picture_t {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // bottom-up rows
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

picture_t take(mmf_resource_t region) {
  picture_t out;
  if (!region.entry) return out;
  {
    mmf_resource_t::mapper_t map(&region);
    auto* header = static_cast<const BITMAPINFOHEADER*>(map.view);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biBitCount, 32);
    EXPECT_EQ(header->biPlanes, 1);
    out.width = header->biWidth;
    out.height = header->biHeight;
    auto* first = reinterpret_cast<const uint32_t*>(header + 1);
    out.pixels.assign(first, first + static_cast<size_t>(out.width) * out.height);
  }
  region.release();
  return out;
}

int channel(uint32_t pixel, int i) { return (pixel >> (8 * i)) & 0xFF; }

// Whether two pixels agree within `tolerance` in every channel (halftone and JPEG differ by system).
bool close_to(uint32_t a, uint32_t b, int tolerance) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(channel(a, i) - channel(b, i)) > tolerance) return false;
  return true;
}

class thumb_pictures : public ::testing::Test {
 protected:
  void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  filesys_t* fs = filesys_t::inst();
};

TEST_F(thumb_pictures, a_shell_thumbnail_is_fitted_into_the_square_and_never_enlarged) {
  const struct {
    int w, h, new_w, new_h;
  } cases[] = {{100, 50, 100, 50}, {512, 256, 256, 128}, {256, 512, 128, 256}, {256, 256, 256, 256}};
  for (auto& c : cases) {
    dib_t dib = make_dib(c.w, c.h, 0xFF336699);
    path_t unused;
    picture_t out = take(fs->extract_bmp_thumb_cache(&unused, 256, dib.info(), int(dib.bytes.size()),
                                                     ::timeGetTime(), L"", false));
    EXPECT_EQ(out.width, c.new_w) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.new_h) << c.w << "x" << c.h;
    if (!out.pixels.empty()) {
      EXPECT_TRUE(close_to(out.at(out.width / 2, out.height / 2), 0xFF336699, 3));
    }
  }
}

TEST_F(thumb_pictures, a_decoded_picture_takes_the_width_asked_for_within_twice_that_and_the_largest_height) {
  const struct {
    int w, h, width, max_height, new_w, new_h;
  } cases[] = {
      {100, 50, 256, 1000, 256, 128},  // enlarged
      {100, 400, 256, 1000, 128, 512},  // at most twice as high as wide
      {100, 400, 256, 300, 75, 300},    // then at most the largest height
      {2000, 1000, 1024, 4096, 1024, 512},
  };
  for (auto& c : cases) {
    dib_t dib = make_dib(c.w, c.h, 0xFF102030);
    picture_t out =
        take(filesys_t::create_bitmap(dib.pixels(), dib.pixel_size(), dib.info(), 40, c.width, c.max_height));
    EXPECT_EQ(out.width, c.new_w) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.new_h) << c.w << "x" << c.h;
  }
}

// An 8-bit 3 x 2 picture: values 10, 20, 30 in the bottom row, 40, 50, 60 on top.
std::string rows_8bit() { return std::string("\x0A\x14\x1E\xEE\x28\x32\x3C\xEE", 8); }

std::string header_8bit(int colours) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = 3;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biClrUsed = static_cast<DWORD>(colours);
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  for (int i = 0; i < std::max(colours, 1); ++i) {
    RGBQUAD q = {static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 0};  // red fading to blue by index
    out.append(reinterpret_cast<const char*>(&q), sizeof q);
  }
  return out;
}

TEST_F(thumb_pictures, the_depth_and_header_size_choose_the_converter_and_rows_stay_bottom_up) {
  std::string rows = rows_8bit();
  // A 44-byte header holds no palette: grey.
  std::string grey = header_8bit(0);
  ASSERT_EQ(grey.size(), 44u);
  picture_t out = take(filesys_t::create_bitmap(rows.data(), int(rows.size()),
                                                reinterpret_cast<const BITMAPINFO*>(grey.data()), 44, 3, 100));
  ASSERT_EQ(out.width, 3);
  ASSERT_EQ(out.height, 2);
  EXPECT_TRUE(close_to(out.at(0, 0), 0xFF0A0A0A, 2));
  EXPECT_TRUE(close_to(out.at(2, 1), 0xFF3C3C3C, 2));
  // With a palette: colour.
  std::string coloured = header_8bit(256);
  out = take(filesys_t::create_bitmap(rows.data(), int(rows.size()),
                                      reinterpret_cast<const BITMAPINFO*>(coloured.data()), int(coloured.size()), 3, 100));
  ASSERT_EQ(out.width, 3);
  EXPECT_TRUE(close_to(out.at(0, 0), 0xFF000000u | (255 - 10) << 16 | 10, 2));
  EXPECT_TRUE(close_to(out.at(2, 1), 0xFF000000u | (255 - 60) << 16 | 60, 2));
  // 24 bits with an odd width.
  std::string rows24("\x01\x02\x03\x04\x05\x06\x07\x08\x09\xEE\xEE\xEE\x64\x64\x64\x64\x64\x64\x64\x64\x64\xEE\xEE\xEE", 24);
  dib_t h24 = make_dib(3, 2, 0, 24);
  out = take(filesys_t::create_bitmap(rows24.data(), 24, h24.info(), 40, 3, 100));
  ASSERT_EQ(out.width, 3);
  EXPECT_TRUE(close_to(out.at(1, 0), 0xFF060504, 2));
  EXPECT_TRUE(close_to(out.at(1, 1), 0xFF646464, 2));
}

TEST_F(thumb_pictures, a_picture_whose_rows_do_not_fit_what_the_host_sent_gives_nothing) {
  dib_t dib = make_dib(4, 4, 0xFF000000);
  dib_t grey = make_dib(5, 2, 0, 8);  // rows of 8 bytes: 16 in all
  const struct {
    const char* what;
    dib_t* picture;
    int pixel_size;
    LONG width, height;
    WORD bits;
  } cases[] = {
      {"one byte short", &dib, 63, 4, 4, 32},
      {"padded rows one byte short", &grey, 15, 5, 2, 8},
      {"zero width", &dib, 64, 0, 4, 32},
      {"negative height", &dib, 64, 4, -4, 32},
      {"16 bits", &dib, 64, 4, 4, 16},
      {"a size whose byte count overflows 32 bits", &dib, 64, 65536, 65536, 32},
  };
  for (auto& c : cases) {
    BITMAPINFOHEADER h = c.picture->info()->bmiHeader;
    h.biWidth = c.width;
    h.biHeight = c.height;
    h.biBitCount = c.bits;
    EXPECT_EQ(filesys_t::create_bitmap(c.picture->pixels(), c.pixel_size, reinterpret_cast<BITMAPINFO*>(&h), 40, 64, 64)
                  .entry,
              nullptr)
        << c.what;
  }
  // The shell route checks its packed bitmap the same way.
  path_t unused;
  dib_t shell = make_dib(4, 4, 0xFF000000);
  EXPECT_EQ(fs->extract_bmp_thumb_cache(&unused, 64, shell.info(), int(shell.bytes.size()) - 1, 0, L"", false).entry,
            nullptr);
  dib_t shell24 = make_dib(4, 4, 0, 24);
  EXPECT_EQ(fs->extract_bmp_thumb_cache(&unused, 64, shell24.info(), int(shell24.bytes.size()), 0, L"", false).entry,
            nullptr);
}

TEST_F(thumb_pictures, alpha_is_scaled_like_the_colours_and_all_zero_alpha_means_opaque) {
  const struct {
    const char* what;
    uint32_t pixel;
    int alpha;  // what the thumbnail shows
  } cases[] = {
      {"half transparent", 0x80204060, 0x80},
      {"opaque", 0xFF204060, 0xFF},
      {"alpha bytes all 0", 0x00204060, 0xFF},
  };
  for (auto& c : cases) {
    dib_t dib = make_dib(8, 8, c.pixel);
    picture_t out = take(filesys_t::create_bitmap(dib.pixels(), dib.pixel_size(), dib.info(), 40, 20, 100));
    ASSERT_EQ(out.width, 20) << c.what;
    for (uint32_t p : {out.at(0, 0), out.at(10, 10), out.at(19, 19)}) {
      EXPECT_NEAR(channel(p, 3), c.alpha, 3) << c.what;
      EXPECT_NEAR(channel(p, 0), 0x60, 3) << c.what;
      EXPECT_NEAR(channel(p, 2), 0x20, 3) << c.what;
    }
  }
}

// A thumbnail asked for at the size it already has (a cached one, mostly) holds its pixels exactly as
// they were, in the same row order, with the same alpha rule as a scaled one.
TEST_F(thumb_pictures, at_its_own_size_a_picture_keeps_every_pixel) {
  const struct {
    const char* what;
    uint32_t alpha_of_pixel;  // 0x100: varies by pixel
    bool shows_alpha;
  } cases[] = {
      {"varied alpha", 0x100, true},
      {"opaque", 0xFF, false},
      {"alpha bytes all 0", 0x00, false},
  };
  constexpr int w = 37, h = 23;  // odd sizes: no row padding hides a shifted row
  for (auto& c : cases) {
    dib_t dib = make_dib(w, h, 0);
    auto* px = reinterpret_cast<uint32_t*>(dib.pixels());
    std::vector<uint32_t> expected(w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t a = c.alpha_of_pixel == 0x100 ? (x * 37 + y * 11) & 0xFF : c.alpha_of_pixel;
        const uint32_t rgb = static_cast<uint32_t>(x * 7) | static_cast<uint32_t>(y * 11) << 8 |
                             static_cast<uint32_t>((x ^ y) * 5 & 0xFF) << 16;
        px[y * w + x] = a << 24 | rgb;
        expected[y * w + x] = (c.shows_alpha ? a : 0xFFu) << 24 | rgb;
      }
    path_t unused;
    const picture_t pictures[] = {
        take(filesys_t::create_bitmap(dib.pixels(), dib.pixel_size(), dib.info(), 40, w, 1024)),
        take(fs->extract_bmp_thumb_cache(&unused, 256, dib.info(), int(dib.bytes.size()), ::timeGetTime(), L"", false)),
    };
    for (const picture_t& out : pictures) {
      ASSERT_EQ(out.width, w) << c.what;
      ASSERT_EQ(out.height, h) << c.what;
      int differing = 0;
      for (size_t i = 0; i < expected.size(); ++i) differing += out.pixels[i] != expected[i];
      EXPECT_EQ(differing, 0) << c.what;
    }
  }
}

TEST_F(thumb_pictures, jpeg_and_png_come_back_bottom_up_and_png_keeps_alpha) {
  // 16 x 8: the bottom half red, the top half blue, alpha 0x40 in the top half.
  dib_t dib = make_dib(16, 8, 0xFFFF0000 & 0);
  auto* px = reinterpret_cast<uint32_t*>(dib.pixels());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) px[y * 16 + x] = y < 4 ? 0xFFFF0000u : 0x400000FFu;
  for (bool png : {false, true}) {
    // A JPEG is made only when the encoder took the "ImageQuality" option.
    HGLOBAL encoded = filesys_t::encode_thumb(&dib.info()->bmiHeader, 0, png);
    ASSERT_NE(encoded, nullptr) << png;
    const auto* bytes = static_cast<const uint8_t*>(::GlobalLock(encoded));
    const int size = static_cast<int>(::GlobalSize(encoded));
    if (png)
      EXPECT_EQ(std::memcmp(bytes, "\x89PNG", 4), 0);
    else
      EXPECT_EQ(std::memcmp(bytes, "\xFF\xD8", 2), 0);
    BITMAPINFOHEADER header = {};
    void* decoded = filesys_t::get_picture_wic(bytes, size, &header);
    ::GlobalUnlock(encoded);
    ::GlobalFree(encoded);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(header.biWidth, 16);
    EXPECT_EQ(header.biHeight, 8);
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(header.biSizeImage, 16u * 8u * 4u);
    const auto* out = static_cast<const uint32_t*>(decoded);
    const int tolerance = png ? 0 : 40;  // a JPEG of quality 0.12 is rough
    EXPECT_TRUE(close_to(out[1 * 16 + 8], 0xFFFF0000u, tolerance)) << png << std::hex << out[16 + 8];
    EXPECT_TRUE(close_to(out[6 * 16 + 8], png ? 0x400000FFu : 0xFF0000FFu, tolerance)) << png << std::hex << out[6 * 16 + 8];
    std::free(decoded);
  }
  BITMAPINFOHEADER header = {};
  EXPECT_EQ(filesys_t::get_picture_wic("not a picture", 13, &header), nullptr);
  // Cached bytes whose chunk length runs past them are refused, not read beyond.
  const std::string past_end =
      g_t::test::read_file_bytes(g_t::get_module_dir() + L"fixtures\\png_chunk_past_end.png");
  ASSERT_FALSE(past_end.empty());
  EXPECT_EQ(filesys_t::get_picture_wic(past_end.data(), static_cast<int>(past_end.size()), &header), nullptr);
}

class thumb_pictures_cached : public thumb_pictures {
 protected:
  void SetUp() override {
    thumb_pictures::SetUp();
    ::CreateDirectoryW(dir.c_str(), nullptr);
    g_t::test::write_file_bytes(dir + L"item.bin", "x");
    cache = std::make_unique<g_t::thumb_cache_t>(dir + L"thumbs\\");
    fs->thumbs = cache.get();
    g_t::config_params_t::inst()->thumb_thumb_time = 0;
  }
  void TearDown() override {
    fs->thumbs = nullptr;
    g_t::config_params_t::inst()->thumb_thumb_time = 300;
  }
  // The bytes stored under the item's key, "-" for none.
  std::string stored(path_t& p) {
    uint64_t c = 0, a = 0, w = 0;
    fs->get_file_time(&p, &c, &a, &w);
    int32_t size = 0, type = 0;
    void* bytes = cache->get_thumb(fs->get_unique_path(&p).c_str(), &size, &type, static_cast<int64_t>(w));
    if (!bytes) return "-";
    std::string out(static_cast<const char*>(bytes), size);
    std::free(bytes);
    return out;
  }

  g_t::test::sandbox_t box{"thumbpics"};
  std::wstring dir = g_t::without_long_prefix(box.dir());
  std::unique_ptr<g_t::thumb_cache_t> cache;
};

TEST_F(thumb_pictures_cached, shell_thumbnails_are_stored_as_jpeg_or_with_partial_alpha_as_png_but_never_of_folders) {
  const struct {
    const char* what;
    bool folder;
    uint32_t pixel;
    const char* magic;  // of the stored bytes; "" for nothing stored
  } cases[] = {
      {"opaque", false, 0xFF808080, "\xFF\xD8"},
      {"alpha bytes all 0", false, 0x00808080, "\xFF\xD8"},
      {"partial alpha", false, 0x80808080, "\x89PNG"},
      {"a folder", true, 0xFF808080, ""},
  };
  for (auto& c : cases) {
    path_t p;
    ASSERT_TRUE(fs->make_path_fast(p, (c.folder ? dir.substr(0, dir.size() - 1) : dir + L"item.bin").c_str()));
    cache->reset();
    dib_t dib = make_dib(40, 20, c.pixel);
    const std::wstring key = fs->get_unique_path(&p);
    picture_t out = take(fs->extract_bmp_thumb_cache(&p, 256, dib.info(), int(dib.bytes.size()), ::timeGetTime(),
                                                     key.c_str(), true));
    ASSERT_EQ(out.width, 40) << c.what;
    std::string bytes = stored(p);
    if (!*c.magic)
      EXPECT_EQ(bytes, "-") << c.what;
    else
      EXPECT_EQ(bytes.compare(0, std::strlen(c.magic), c.magic), 0) << c.what;
    // The thumbnail shown agrees with what was stored: all-zero alpha shows opaque.
    EXPECT_NEAR(channel(out.at(5, 5), 3), c.pixel >> 24 == 0 ? 255 : int(c.pixel >> 24), 3) << c.what;
  }
}

}  // namespace
