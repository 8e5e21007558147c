// The program's own top-level windows and font measurement, on real windows of the virtual display.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/ol_windows.h"
#include "core/base/text_utils.h"

namespace {

HWND make_top_level(const wchar_t* title) {
  return ::CreateWindowExW(0, L"STATIC", title, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

TEST(ol_windows, finds_the_nearest_listed_window_above_a_child_s_top_level_window) {
  // Created bottom to top in the z-order: a, b, c (the newest is on top).
  HWND a = make_top_level(L"a"), b = make_top_level(L"b"), c = make_top_level(L"c");
  ::SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  HWND child = ::CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
  auto* list = g_t::ol_windows_t::inst();
  EXPECT_EQ(list->get_prev_window(child), nullptr);
  list->attach(c);
  EXPECT_EQ(list->get_prev_window(child), c);
  list->attach(b);
  EXPECT_EQ(list->get_prev_window(child), b);  // b lies between a and c
  list->detach(b);
  list->detach(b);  // not listed: no change
  EXPECT_EQ(list->get_prev_window(child), c);
  EXPECT_EQ(list->get_prev_window(c), nullptr);
  list->detach(c);
  for (HWND w : {a, b, c}) ::DestroyWindow(w);
}

TEST(font_height, grows_with_the_font) {
  HFONT small = ::CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HFONT large = ::CreateFontW(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  int hs = g_t::get_font_height(small), hl = g_t::get_font_height(large);
  EXPECT_GT(hs, 0);
  EXPECT_GT(hl, hs * 2);
  ::DeleteObject(small);
  ::DeleteObject(large);
}

}  // namespace
