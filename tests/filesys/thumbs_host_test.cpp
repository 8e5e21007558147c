// Thumbnails through the real plug-in host: a slow picture inside an archive is stored at most 1024
// wide as JPEG and read back from the cache without the host; the eight-member limit of archives;
// same-named members of different folders kept apart; what Wine's shell route gives.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "core/settings/config_params.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "tests/filesys/archive_support.h"
#include "tests/filesys/filesys_test_support.h"

namespace {

using g_t::filesys_t;
using g_t::mmf_resource_t;
using g_t::path_t;
using g_t::test::archive_run_t;
using g_t::test::members_t;
using g_t::test::tiny_archive;

// A PNG of one colour (bgra).
std::string png_of(int width, int height, uint32_t bgra) {
  std::string dib(sizeof(BITMAPINFOHEADER), '\0');
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  h->biSize = sizeof *h;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = 32;
  for (int i = 0; i < width * height; ++i) dib.append(reinterpret_cast<const char*>(&bgra), 4);
  HGLOBAL encoded = filesys_t::encode_thumb(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), 0, true);
  if (!encoded) return {};
  std::string out(static_cast<const char*>(::GlobalLock(encoded)), ::GlobalSize(encoded));
  ::GlobalUnlock(encoded);
  ::GlobalFree(encoded);
  return out;
}

struct thumb_t {
  int width = 0, height = 0;  // of the thumbnail; 0 for none
  int w = 0, h = 0;           // of the picture it was made from
  uint32_t centre = 0;
};

class thumbs_host : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    cache = std::make_unique<g_t::thumb_cache_t>(a.dir + L"thumbs\\");
    fs->thumbs = cache.get();
    fs->susie_import_exts.set({L".png"});
    settings->thumb_thumb_time = settings->thumb_archive_time = 0;
  }
  void TearDown() override {
    fs->thumbs = nullptr;
    fs->susie_import_exts.set({});
    settings->thumb_thumb_time = settings->thumb_archive_time = 300;
  }
  path_t fast(const std::wstring& text) {
    path_t p;
    EXPECT_TRUE(fs->make_path_fast(p, text.c_str()));
    return p;
  }
  thumb_t thumb(path_t p, int width, bool use_cache = true) {
    thumb_t out;
    mmf_resource_t region = fs->get_thumb(&p, width, 4 * width, &out.w, &out.h, use_cache);
    if (!region.entry) return out;
    {
      mmf_resource_t::mapper_t map(&region);
      auto* header = static_cast<const BITMAPINFOHEADER*>(map.view);
      out.width = header->biWidth;
      out.height = header->biHeight;
      auto* pixels = reinterpret_cast<const uint32_t*>(header + 1);
      out.centre = pixels[static_cast<size_t>(out.height / 2) * out.width + out.width / 2];
    }
    region.release();
    return out;
  }
  // The stored bytes of an item, decoded: their size, or 0 x 0 when none are stored.
  std::pair<int, int> stored_size(path_t p, std::string* magic) {
    uint64_t c = 0, ac = 0, w = 0;
    fs->get_file_time(&p, &c, &ac, &w);
    int32_t size = 0, type = 0;
    void* bytes = cache->get_thumb(fs->get_unique_path(&p).c_str(), &size, &type, static_cast<int64_t>(w));
    if (!bytes) return {0, 0};
    magic->assign(static_cast<const char*>(bytes), 2);
    BITMAPINFOHEADER header = {};
    void* pixels = filesys_t::get_picture_wic(bytes, size, &header);
    std::free(bytes);
    std::free(pixels);
    return {header.biWidth, header.biHeight};
  }

  g_t::test::window_scope_t window{0};
  archive_run_t a{"thumbs"};
  filesys_t* fs = a.fs;
  g_t::config_params_t* settings = g_t::config_params_t::inst();
  std::unique_ptr<g_t::thumb_cache_t> cache;
};

TEST_F(thumbs_host, a_slow_archive_picture_is_stored_1024_wide_and_then_read_from_the_cache_alone) {
  const std::string png = png_of(2000, 1000, 0xFF2080E0);
  ASSERT_FALSE(png.empty());
  const std::wstring archive = a.file(L"big.tarc", tiny_archive({{"notes.txt", "text"}, {"big.png", png}}));
  thumb_t first = thumb(fast(archive), 256);
  EXPECT_EQ(first.w, 2000);
  EXPECT_EQ(first.h, 1000);
  // The picture made for the cache is handed out as it is.
  EXPECT_EQ(first.width, 1024);
  EXPECT_EQ(first.height, 512);
  std::string magic;
  EXPECT_EQ(stored_size(fast(archive), &magic), std::make_pair(1024, 512));
  EXPECT_EQ(magic, "\xFF\xD8");

  const std::string asked = a.plugin_log();
  thumb_t second = thumb(fast(archive), 256);
  EXPECT_EQ(a.plugin_log(), asked);  // no plug-in was asked again
  EXPECT_EQ(second.width, 256);
  EXPECT_EQ(second.height, 128);
  EXPECT_EQ(second.w, 1024);
  EXPECT_TRUE(std::abs(int(second.centre & 0xFF) - 0xE0) < 40) << std::hex << second.centre;

  // Without the cache nothing is read from it or stored.
  cache->reset();
  thumb_t uncached = thumb(fast(archive), 256, false);
  EXPECT_EQ(uncached.width, 256);
  EXPECT_EQ(stored_size(fast(archive), &magic), std::make_pair(0, 0));
}

TEST_F(thumbs_host, only_the_first_eight_members_below_the_item_are_tried) {
  const std::string png = png_of(8, 4, 0xFF00FF00);
  members_t eight_first;
  // Listings are in natural name order: the picture comes ninth.
  for (int i = 0; i < 8; ++i) eight_first.push_back({"a" + std::to_string(i) + ".txt", "x"});
  eight_first.push_back({"z.png", png});
  members_t outside_first;
  for (int i = 0; i < 9; ++i) outside_first.push_back({"other/t" + std::to_string(i) + ".txt", "x"});
  outside_first.push_back({"sub/pic.png", png});
  const struct {
    const char* what;
    members_t members;
    const wchar_t* below;  // the item inside the archive
    int width;              // of the thumbnail (stored, so as wide as the picture); 0 for none
  } cases[] = {
      {"a picture ninth below the item", eight_first, L"", 0},
      {"members outside the item do not count", outside_first, L"\\sub", 8},
  };
  int n = 0;
  for (auto& c : cases) {
    const std::wstring archive = a.file(L"eight" + std::to_wstring(n++) + L".tarc", tiny_archive(c.members));
    EXPECT_EQ(thumb(fast(archive + c.below), 64).width, c.width) << c.what;
  }
}

TEST_F(thumbs_host, members_of_the_same_name_in_different_folders_do_not_share_a_cache_entry) {
  const std::string red = png_of(8, 4, 0xFFFF0000), blue = png_of(8, 4, 0xFF0000FF);
  const std::wstring archive = a.file(L"same.tarc", tiny_archive({{"a/p.png", red}, {"p.png", blue}}));
  // The top-level member is stored under its own path.
  EXPECT_EQ(thumb(fast(archive + L"\\p.png"), 64).centre, 0xFF0000FFu);
  // The archive's first picture is the one in folder "a", not the stored one of the same name.
  EXPECT_EQ(thumb(fast(archive), 64).centre, 0xFFFF0000u);
}

TEST_F(thumbs_host, wine_gives_no_shell_thumbnail_and_a_picture_file_is_decoded_by_the_host) {
  const std::wstring file = a.file(L"pic.png", png_of(300, 100, 0xFF808080));
  path_t p = fast(file);
  int w = 0, h = 0;
  mmf_resource_t shell = fs->get_thumb_sf(&p, 64, L"", &w, &h, false);
  const bool shell_gave_one = shell.entry != nullptr;
  shell.release();
  std::cout << "shell route under this system: " << (shell_gave_one ? "a thumbnail" : "none") << "\n";
  thumb_t out = thumb(fast(file), 64);
  EXPECT_EQ(out.w, 300);
  EXPECT_EQ(out.width, shell_gave_one ? 64 : 300);  // a slow decode is stored at its own width (< 1024)
}

// A file name where the thumbnail folder belongs: nothing is stored, thumbnails are still made.
TEST(thumbs_host_no_cache, thumbnails_are_made_while_caching_is_off) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  g_t::test::window_scope_t window{0};
  archive_run_t a{"nocache"};
  a.file(L"thumbs", "a file, not a folder");
  g_t::thumb_cache_t cache(a.dir + L"thumbs\\");
  EXPECT_FALSE(cache.enabled());
  a.fs->thumbs = &cache;
  a.fs->susie_import_exts.set({L".png"});
  g_t::config_params_t::inst()->thumb_thumb_time = 0;
  const std::wstring file = a.file(L"pic.png", png_of(30, 10, 0xFF808080));
  path_t p;
  ASSERT_TRUE(a.fs->make_path_fast(p, file.c_str()));
  int w = 0, h = 0;
  mmf_resource_t region = a.fs->get_thumb(&p, 64, 256, &w, &h, true);
  EXPECT_NE(region.entry, nullptr);
  EXPECT_EQ(w, 30);
  region.release();
  a.fs->thumbs = nullptr;
  a.fs->susie_import_exts.set({});
  g_t::config_params_t::inst()->thumb_thumb_time = 300;
}

}  // namespace
