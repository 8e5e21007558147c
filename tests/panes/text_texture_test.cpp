// Text regions rendered by the text-texture managers: pixels, the changed flag, empty boxes, the scratch
// bitmap's size and rendering on a loader thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "core/base/handles.h"
#include "panes/filelist/paint/text_texture.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/back_dc.h"

namespace {

using g_t::mmf_resource_t;
using g_t::text_texture_mgr_t;
using g_t::text_texture_t;

// Draws text through create_mmf_resource_t and checks the resulting 32-bit pixels, either by
// mapping the region with region_bytes or through the state that a text_texture_t or a manager
// keeps. Some tests use the shared manager from inst(), while those that depend on a manager's own
// history or thread make a local one. A region obtained straight from a manager is released by the
// test itself once its bytes have been copied out.
constexpr UINT single_line = DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX;

// A bitmap font without antialiasing: every pixel it draws is pure white.
g_t::font_handle_t test_font() {
  // The negative height asks for a character height of 16, not a cell height, so tests measure the
  // line's real extent instead of assuming it.
  return g_t::font_handle_t(::CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                          DEFAULT_PITCH, L"Tahoma"));
}

// Maps its by-value copy of the region and copies the pixels out, so the caller still has to
// release the region. A failed mapping gives an empty vector, which callers notice by its size:
// 220 x 24 pixels must give 21120 bytes.
std::vector<uint8_t> region_bytes(mmf_resource_t region, int width, int height) {
  mmf_resource_t::mapper_t mapper(&region);
  if (!mapper.view) return {};
  const uint8_t* p = static_cast<const uint8_t*>(mapper.view);
  return std::vector<uint8_t>(p, p + static_cast<size_t>(width) * height * 4);
}

class text_texture_test : public ::testing::Test {
 protected:
  // COM is set up once for the suite, whereas gtest builds a new fixture object, and so a new
  // font, for each test.
  static void SetUpTestSuite() { g_t::test::init_com(); }
  g_t::font_handle_t font = test_font();
};

TEST_F(text_texture_test, regions_hold_white_strokes_on_opaque_black_and_loader_threads_render_the_same) {
  const wchar_t text[] = L"Folder with pictures";
  const int width = 220, height = 24;
  SIZE extent = {};
  {
    // Measures with the same font that renders, then selects the old one back, so that the font is
    // no longer held by a DC when it is deleted.
    g_t::memory_dc_t dc(::CreateCompatibleDC(nullptr));
    HGDIOBJ old = ::SelectObject(dc.get(), font.get());
    ::GetTextExtentPoint32W(dc.get(), text, static_cast<int>(wcslen(text)), &extent);
    ::SelectObject(dc.get(), old);
  }
  // The text must be narrower than the box, or there would be no columns to its right for the
  // lit_outside check.
  ASSERT_GT(extent.cx, 20);
  ASSERT_LT(extent.cx, width);

  mmf_resource_t ui_region = text_texture_mgr_t::inst()->create_mmf_resource_t(text, font.get(), width, height,
                                                                                single_line);
  std::vector<uint8_t> px = region_bytes(ui_region, width, height);
  ASSERT_EQ(px.size(), static_cast<size_t>(width) * height * 4);
  int white = 0, odd = 0, lit_outside = 0, not_opaque = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows follow each other without padding, as 32-bit pixels need none: x = 3, y = 2 is at (2
      // * 220 + 3) * 4 = 1772.
      const uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
      not_opaque += p[3] != 255;
      bool is_white = p[0] == 255 && p[1] == 255 && p[2] == 255, is_black = !p[0] && !p[1] && !p[2];
      white += is_white;
      odd += !is_white && !is_black;
      lit_outside += !is_black && (x >= extent.cx || y >= extent.cy);
    }
  EXPECT_EQ(not_opaque, 0);
  EXPECT_EQ(odd, 0) << "pixels neither black nor white";
  EXPECT_EQ(lit_outside, 0) << "lit pixels beyond the text's extent " << extent.cx << " x " << extent.cy;
  EXPECT_GT(white, 100);

  // A display-name loader's own manager, made on this thread, renders on its thread byte for byte alike.
  text_texture_mgr_t loader_mgr;
  // Declared outside the lambda so that the region outlives the thread. The immediate join keeps
  // the captured references valid and the read below ordered after the write.
  mmf_resource_t loader_region;
  std::thread([&] {
    loader_region = loader_mgr.create_mmf_resource_t(text, font.get(), width, height, single_line);
  }).join();
  // A failed loader region cannot pass here: it would give an empty vector, and px is already
  // known to be full size.
  EXPECT_EQ(region_bytes(loader_region, width, height), px);
  ui_region.release();
  loader_region.release();
}

TEST_F(text_texture_test, changed_tells_whether_drawing_altered_the_text) {
  struct {
    const wchar_t* what;
    const wchar_t* text;
    int width;
    UINT format;
    bool changed;
  } cases[] = {
      {L"a name wider than its box, end ellipsis", L"a_rather_long_file_name_that_cannot_fit.txt", 80,
       single_line | DT_END_ELLIPSIS, true},
      {L"a name that fits", L"short.txt", 200, single_line | DT_END_ELLIPSIS, false},
      {L"a long folder path, path ellipsis", L"C:\\Users\\someone\\Documents\\projects\\pictures\\2024\\summer", 150,
       single_line | DT_PATH_ELLIPSIS, true},
      {L"an ellipsis longer than the name", L"ab", 3, single_line | DT_END_ELLIPSIS, true},
      {L"word breaks alone change nothing", L"two words", 40, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL, false},
  };
  for (auto c : cases) {
    // Starts as the opposite of the expected answer, so a call that never writes the flag fails in
    // either case.
    bool changed = !c.changed;
    mmf_resource_t region =
        text_texture_mgr_t::inst()->create_mmf_resource_t(c.text, font.get(), c.width, 40, c.format, &changed);
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_TRUE(region.entry) << c.what;
    region.release();

    text_texture_t tex;  // and the texture keeps it as truncated
    tex.create(c.text, font.get(), c.width, 40, c.format);
    EXPECT_EQ(tex.truncated, c.changed) << c.what;
  }
}

TEST_F(text_texture_test, an_empty_box_gives_no_region_and_no_view) {
  struct {
    int width, height;
  } boxes[] = {{0, 20}, {100, 0}, {-4, 20}, {0, 0}};
  for (auto b : boxes) {
    text_texture_t tex;
    tex.create(L"name", font.get(), 60, 20, single_line);  // a texture that the new size replaces
    tex.create_srv();
    // Proves that there is an old view to lose; otherwise the checks after the empty box would
    // pass trivially.
    ASSERT_TRUE(tex.srv);
    tex.create(L"name", font.get(), b.width, b.height, single_line);
    EXPECT_FALSE(tex.region.entry) << b.width << " x " << b.height;
    EXPECT_FALSE(tex.srv) << b.width << " x " << b.height;
    // Asking again for a view must not bring the old texture back once its region is gone.
    tex.create_srv();
    EXPECT_FALSE(tex.srv) << b.width << " x " << b.height;
  }
}

TEST_F(text_texture_test, the_scratch_bitmap_grows_to_exactly_the_box_and_is_kept_for_smaller_ones) {
  // A manager of its own starts without a scratch bitmap, so sizes left in the shared one by other
  // tests cannot disturb the steps.
  text_texture_mgr_t mgr;
  struct {
    int width, height;
    int scratch_width, scratch_height;
    bool same_bitmap;  // as after the previous step
    bool region;
  } steps[] = {
      {100, 40, 100, 40, false, true},
      {300, 20, 300, 20, false, true},  // wider but lower: replaced by exactly the new box
      {200, 10, 300, 20, true, true},
      {300, 20, 300, 20, true, true},
      {50000, 50000, 300, 20, true, false},  // beyond any region: refused, the scratch bitmap stays
      {120, 30, 120, 30, false, true},
  };
  // Null before the first step, so same_bitmap = false there also demands that a bitmap was really
  // created.
  HBITMAP previous = nullptr;
  for (auto s : steps) {
    mmf_resource_t region = mgr.create_mmf_resource_t(L"name", font.get(), s.width, s.height, single_line);
    EXPECT_EQ(region.entry != nullptr, s.region) << s.width << " x " << s.height;
    region.release();
    EXPECT_EQ(mgr.scratch_width, s.scratch_width) << s.width << " x " << s.height;
    EXPECT_EQ(mgr.scratch_height, s.scratch_height) << s.width << " x " << s.height;
    // Exceeding either dimension replaces the bitmap, without keeping the larger of the old and
    // new sizes. After 300 x 20, a box of 120 x 30 is too high, so the scratch shrinks to 120
    // wide.
    EXPECT_EQ(mgr.scratch_bitmap == previous, s.same_bitmap) << s.width << " x " << s.height;
    // The bitmap drawn into is the one of that size.
    ASSERT_EQ(::GetCurrentObject(mgr.dc, OBJ_BITMAP), mgr.scratch_bitmap);
    BITMAP bm = {};
    ::GetObjectW(mgr.scratch_bitmap, sizeof bm, &bm);
    // Asks GDI for the real size, so the manager's recorded width and height cannot drift from the
    // bitmap unnoticed.
    EXPECT_EQ(bm.bmWidth, s.scratch_width);
    EXPECT_EQ(bm.bmHeight, s.scratch_height);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    previous = mgr.scratch_bitmap;
  }
}

}  // namespace
