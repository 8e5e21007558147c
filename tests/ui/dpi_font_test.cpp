// Off-screen buffer sizes, shared fonts with their face fallback, and the per-monitor DPI lookup.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/back_dc.h"
#include "ui/device/dpi.h"
#include "ui/device/font.h"
#include "ui/device/language.h"
#include "ui/device/ui_settings.h"

namespace {

// Checks the drawing helpers against what GDI itself reports, not only against their own fields.
// The buffer tests resize a back_dc_t and compare its raised size with the real bitmap, and the
// font tests follow handles and the live-font count as holders come and go. The face tests swap
// the global g_setting_font, which their fixture puts back. The DPI tests use real windows, one of
// them with a library name that cannot be loaded to force the fallback.
SIZE bitmap_size(const g_t::back_dc_t& b) {
  BITMAP bm = {};
  ::GetObjectW(b.bmp.get(), sizeof(bm), &bm);
  return {bm.bmWidth, bm.bmHeight};
}

TEST(back_buffer, sizes_round_up_to_steps_of_128_and_small_changes_keep_the_bitmap) {
  g_t::back_dc_t b;
  // Zero and negative sizes count as 1, so there is always a bitmap to draw on; 1 then rises to a
  // full step of 128.
  b.resize(0, -5);
  EXPECT_EQ(b.w, 1);
  EXPECT_EQ(b.h, 1);
  EXPECT_EQ(bitmap_size(b).cx, 128);
  EXPECT_EQ(bitmap_size(b).cy, 128);

  // 150 needs two steps and becomes 256, while 120 fits into one.
  b.resize(150, 120);
  HBITMAP first = b.bmp.get();
  EXPECT_EQ(b.img_w, 256);
  EXPECT_EQ(b.img_h, 128);
  b.resize(200, 100);
  EXPECT_EQ(b.bmp.get(), first);  // same raised size: the bitmap stays
  EXPECT_EQ(b.w, 200);
  b.resize(300, 100);
  EXPECT_EQ(bitmap_size(b).cx, 384);
  EXPECT_EQ(::GetObjectType(first), 0u);  // the replaced bitmap is deleted
  b.resize(100, 100);                      // shrinking by a step replaces it too
  EXPECT_EQ(bitmap_size(b).cx, 128);
  // The new bitmap must also be the one selected into the DC, or drawing would go elsewhere.
  EXPECT_EQ(static_cast<HGDIOBJ>(b.bmp.get()), ::GetCurrentObject(b.dc.get(), OBJ_BITMAP));
}

TEST(back_buffer, a_window_of_100_x_50_at_each_dpi_gets_the_rounded_bitmap) {
  struct {
    int dpi, img_w, img_h;
  } cases[] = {{96, 128, 128}, {120, 128, 128}, {144, 256, 128}, {192, 256, 128}};
  for (auto c : cases) {
    g_t::back_dc_t b;
    // At 120 DPI this is 125 x 62 and one step is enough; at 144 it is 150 x 75, so the width
    // takes a second step.
    b.resize(100 * c.dpi / 96, 50 * c.dpi / 96);
    EXPECT_EQ(b.img_w, c.img_w) << c.dpi;
    EXPECT_EQ(b.img_h, c.img_h) << c.dpi;
    EXPECT_EQ(bitmap_size(b).cx, c.img_w) << c.dpi;
  }
  // Edges of a step, and the number fields' step of 8.
  struct {
    int step, w, img_w;
  } edges[] = {{128, 128, 128}, {128, 129, 256}, {128, 256, 256}, {128, 257, 384}, {8, 1, 8}, {8, 9, 16}, {8, 16, 16}};
  // An exact multiple stays as it is and one pixel more takes a whole step: 128 stays 128, 129
  // becomes 256.
  for (auto e : edges) {
    g_t::back_dc_t b(e.step);
    b.resize(e.w, 1);
    EXPECT_EQ(b.img_w, e.img_w) << e.step << " " << e.w;
  }
}

class font_test : public ::testing::Test {
 protected:
  void TearDown() override { g_t::g_setting_font = saved_; }
  // Read when the fixture is built, before the test body can replace the global; TearDown writes
  // it back even after a failed assertion.
  std::wstring (*saved_)() = g_t::g_setting_font;
};

TEST_F(font_test, holders_of_equal_fonts_share_one_gdi_font_until_the_last_goes) {
  // Other code in the process may hold fonts, so the counts are compared with this start value.
  size_t before = g_t::font_t::live_fonts();
  HFONT shared;
  {
    g_t::font_t a, b;
    a.set(18, 0, L"Tahoma");
    b.set(18, 0, L"Tahoma");
    shared = a.get();
    EXPECT_EQ(b.get(), shared);
    EXPECT_EQ(g_t::font_t::live_fonts(), before + 1);

    // Only this holder moves to a new font; the other keeps the old one alive, hence two more than
    // at the start.
    b.set(20, 0, L"Tahoma");  // a DPI change of one window
    EXPECT_NE(b.get(), shared);
    EXPECT_EQ(a.get(), shared);
    EXPECT_EQ(g_t::font_t::live_fonts(), before + 2);

    g_t::font_t c, d, e;
    c.set(18, FW_BOLD, L"Tahoma");
    d.set(18, 0, L"tahoma");  // faces compare case-sensitively
    EXPECT_NE(c.get(), shared);
    EXPECT_NE(d.get(), shared);
    EXPECT_EQ(e.get(), ::GetStockObject(DEFAULT_GUI_FONT));  // nothing set yet
  }
  EXPECT_EQ(g_t::font_t::live_fonts(), before);
  EXPECT_EQ(::GetObjectType(shared), 0u);  // deleted with its last holder
}

TEST_F(font_test, face_comes_from_the_setting_then_the_language_then_meiryo) {
  g_t::test::sandbox_t box("font_face");
  std::wstring lang_dir = box.dir() + L"languages\\";
  ::CreateDirectoryW(lang_dir.c_str(), nullptr);
  // The file is UTF-16 with its byte order mark. The length is passed explicitly because the text
  // is full of zero bytes, and the first would otherwise end the string.
  g_t::test::write_file_bytes(lang_dir + L"other.lang", std::string("\xFF\xFE") +
                                                            std::string("d\0e\0f\0a\0u\0l\0t\0 \0f\0o\0n\0t\0=\0"
                                                                        "A\0r\0i\0a\0l\0;\0",
                                                                        36));
  g_t::test::write_file_bytes(lang_dir + L"empty.lang",
                              std::string("\xFF\xFE") + std::string("d\0e\0f\0a\0u\0l\0t\0 \0f\0o\0n\0t\0=\0;\0", 28));
  g_t::language_t none(box.dir(), L"missing.lang"), other(box.dir(), L"other.lang"), empty(box.dir(), L"empty.lang");

  // This text stands for "no choice made", so the language file decides, and Meiryo follows when
  // the file is missing or names an empty face.
  g_t::g_setting_font = [] { return std::wstring(L"default font"); };
  EXPECT_EQ(g_t::font_t::default_face(&none), L"メイリオ");
  EXPECT_EQ(g_t::font_t::default_face(&other), L"Arial");
  EXPECT_EQ(g_t::font_t::default_face(&empty), L"メイリオ");
  // A real face in the setting wins even though the language file names Arial.
  g_t::g_setting_font = [] { return std::wstring(L"MS Gothic"); };
  EXPECT_EQ(g_t::font_t::default_face(&other), L"MS Gothic");
}

TEST_F(font_test, the_default_face_draws_japanese_text_where_meiryo_is_missing) {
  g_t::font_t f;
  f.set(18);  // settings default: "default font", no language file beside the tests: Meiryo
  // GetObject returns the face that was asked for, not the one the system put in its place; hence
  // the separate glyph check below.
  LOGFONTW lf = {};
  ::GetObjectW(f.get(), sizeof(lf), &lf);
  EXPECT_STREQ(lf.lfFaceName, L"メイリオ");
  // The face the system really picked has the glyphs of the UI texts.
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, f.get());
  WORD glyphs[4] = {};
  // The call returns 4 even if glyphs are missing; the flag marks those with 0xFFFF, which the
  // loop looks for.
  EXPECT_EQ(::GetGlyphIndicesW(dc, L"表示再生", 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 4u);
  for (WORD g : glyphs) EXPECT_NE(g, 0xFFFF);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
}

TEST(dpi, windows_report_the_monitor_dpi_and_the_desktop_dpi_without_per_monitor_support) {
  g_t::test::init_com();
  HWND w = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  int monitor = g_t::dpi_t::inst()->get_dpi(w);
  EXPECT_GE(monitor, 96);
  // With this library out of reach, get_dpi has to fall back to the DPI of the screen DC, compared
  // below.
  g_t::dpi_t without(L"no_such_shcore.dll");
  EXPECT_FALSE(without.has_per_monitor_dpi());
  HDC screen = ::GetDC(nullptr);
  int desktop = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(without.get_dpi(w), desktop);
  ::DestroyWindow(w);
}

TEST(dpi, top_level_window_procedure_creates_frames) {
  WNDCLASSW wc = {};
  // Used directly as the class procedure, so creation succeeds and the title is stored only if it
  // passes the creation messages on to the default handling.
  wc.lpfnWndProc = g_t::dpi_t::top_level_def_window_proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"dpi_test_frame_t";
  ASSERT_TRUE(::RegisterClassW(&wc));
  HWND w = ::CreateWindowExW(0, L"dpi_test_frame_t", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(w);
  wchar_t title[16] = {};
  ::GetWindowTextW(w, title, 16);
  EXPECT_STREQ(title, L"frame");
  ::DestroyWindow(w);
}

}  // namespace
