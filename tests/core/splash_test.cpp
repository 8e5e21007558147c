// The start-up splash: its layout, its window and thread, and what it shows on the screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/progress.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::progress_t;

// Tests the splash first as arithmetic on hand-made entries, then as a real window whose pixels
// are read back from the screen, and last at its entry limit. While a progress_t exists,
// g_progress points to it and steps wrapped in PROG are listed there, marked done once they
// return. Destroying it clears the globals and removes the window. The pixel test needs a visible
// desktop with nothing covering its rectangle.
struct layout_case_t {
  const char* label;
  std::string done;  // one character per entry, oldest first: 'd' done, 'r' running
  int lines;         // client height in lines
  std::vector<int> levels;
  std::string fits;  // 'f' fits in the log, '-' not
  int reserved_lines;
};

// A step's level is the number of earlier steps still running, so "rdd" gives 0, 1, 1. With
// "rdddd" in three lines, one line is reserved for the running first step, and the last two
// entries fit in what remains.
TEST(splash_layout, levels_count_running_steps_and_running_steps_that_scroll_away_are_pinned) {
  const layout_case_t cases[] = {
      {"short log", "ddd", 5, {0, 0, 0}, "fff", 0},
      {"nesting", "rrd", 5, {0, 1, 2}, "fff", 0},
      {"inner step done, outer still running", "rdd", 5, {0, 1, 1}, "fff", 0},
      {"long log, first step running", "rdddd", 3, {0, 1, 1, 1, 1}, "---ff", 1},
      {"long log, two running", "rrddddd", 4, {0, 1, 2, 2, 2, 2, 2}, "-----ff", 2},
      {"long log, nothing running", "dddddd", 3, {0, 0, 0, 0, 0, 0}, "---fff", 0},
      {"empty", "", 3, {}, "", 0},
  };
  const int h = 10;
  for (const auto& c : cases) {
    std::vector<progress_t::entry_t> entries(c.done.size());
    // Entries are set up without a window or thread, as the layout needs just the done flags and
    // the two heights.
    for (size_t i = 0; i < c.done.size(); ++i) entries[i].done = c.done[i] == 'd';
    int reserved = progress_t::layout(entries.data(), static_cast<int>(entries.size()), c.lines * h, h);
    std::vector<int> levels;
    std::string fits;
    for (auto& e : entries) {
      levels.push_back(e.level);
      fits += e.fits ? 'f' : '-';
    }
    EXPECT_EQ(levels, c.levels) << c.label;
    EXPECT_EQ(fits, c.fits) << c.label;
    EXPECT_EQ(reserved, c.reserved_lines * h) << c.label;
  }
}

// Screen pixels of a rectangle, as 0x00RRGGBB.
std::vector<uint32_t> capture(const RECT& r) {
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  // The negative height asks for rows from top to bottom, so pixel (x, y) is at y * w + x.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // Copies the pixels out now, because the bitmap owns this memory and is deleted further down.
  std::vector<uint32_t> out(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + w * h);
  // Kept for a look by eye when asked for.
  if (const char* path = std::getenv("VELKIN_SPLASH_SHOT")) {
    BITMAPFILEHEADER fh = {0x4D42, static_cast<DWORD>(sizeof fh + sizeof bi.bmiHeader + w * h * 4), 0, 0,
                           sizeof fh + sizeof bi.bmiHeader};
    std::string bytes(reinterpret_cast<const char*>(&fh), sizeof fh);
    bytes.append(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
    bytes.append(static_cast<const char*>(bits), w * h * 4);
    g_t::test::write_file_bytes(g_t::test::widen(path), bytes);
  }
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  // Clears the unused top byte so that colours can be compared as plain 0x00RRGGBB values.
  for (auto& p : out) p &= 0xFFFFFF;
  return out;
}

void pump_for(DWORD ms) {
  DWORD start = ::GetTickCount();
  // Unsigned subtraction keeps the elapsed time right even when the tick counter wraps to zero.
  while (::GetTickCount() - start < ms) {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    ::Sleep(10);
  }
}

void building_step() { ::Sleep(30); }
void failing_step() { throw std::runtime_error("step failed"); }

TEST(splash, shows_the_steps_on_an_idle_thread_and_a_step_that_throws_stays_running) {
  const RECT rect = {100, 80, 740, 400};
  // Declared outside the block because they are checked after the splash has been deleted.
  int ok_rows = 0, do_rows = 0;
  {
    auto* splash = new progress_t(rect);
    EXPECT_EQ(g_t::g_progress, splash);
    // The window belongs to the splash's own thread and may not exist yet when the constructor
    // returns, hence the wait.
    HWND window =
        g_t::test::wait_for_window(L"progress_t", L"velkin player now loading...", 10000, ::GetCurrentProcessId());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(g_t::test::wait_until(10000, [&] { return ::IsWindowVisible(window) != FALSE; }));
    EXPECT_EQ(::GetThreadPriority(splash->thread()), THREAD_PRIORITY_IDLE);
    LONG_PTR ex = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    const LONG_PTR wanted_ex = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    EXPECT_EQ(ex & wanted_ex, wanted_ex);
    EXPECT_EQ(::GetWindowLongPtrW(window, GWL_STYLE) & (WS_POPUP | WS_VISIBLE), WS_POPUP | WS_VISIBLE);
    RECT placed;
    ::GetWindowRect(window, &placed);
    EXPECT_TRUE(::EqualRect(&placed, &rect));

    for (int i = 0; i < 6; ++i) PROG(building_step());
    try {
      // The exception passes through PROG to the caller, and the entry, number 6, is never marked
      // done.
      PROG(failing_step());
    } catch (const std::runtime_error&) {
    }
    // Two calls inside one PROG make one entry, so the total is six, one and one: eight.
    PROG(building_step(); building_step());
    ASSERT_EQ(splash->count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(splash->entry(i).done.load(), i != 6) << i;

    // Gives the idle-priority thread time to paint the latest state before the capture.
    pump_for(300);
    std::vector<uint32_t> pixels = capture(rect);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Rows of the status column holding green "[OK]" or red "[DO]" text; text elsewhere is white.
    int white = 0;
    for (int y = 0; y < h; ++y) {
      bool green = false, red = false;
      for (int x = 0; x < w; ++x) {
        uint32_t p = pixels[y * w + x];
        // The rightmost 32 pixels hold the status text. Exact colour matches leave out blended
        // edge pixels.
        if (x >= w - 32) {
          green |= p == 0x00FF00;
          red |= p == 0xFF0000;
        } else if (p == 0xFFFFFF) {
          ++white;
        }
      }
      // Adds at most one per row, so the totals count rows of pixels rather than single pixels.
      ok_rows += green;
      do_rows += red;
    }
    EXPECT_GT(white, 0);
    delete splash;
    EXPECT_EQ(g_t::g_progress, nullptr);
    EXPECT_EQ(g_t::g_prog_sink, nullptr);
    // The window must be gone by the time the destructor returns.
    EXPECT_FALSE(::IsWindow(window));
  }
  EXPECT_GT(ok_rows, 0);
  EXPECT_GT(do_rows, 0);
  EXPECT_LT(do_rows, ok_rows);  // one line of eight is still running
  PROG(building_step());  // without a splash a step just runs
}

TEST(splash, entries_beyond_the_capacity_are_not_listed) {
  RECT rect = {0, 0, 200, 100};
  progress_t splash(rect);
  int steps = 0;
  // Runs five steps more than the list can hold. Those five get no entry but are still carried
  // out, so `steps` reaches capacity + 5 while the list stops at capacity.
  for (int i = 0; i < progress_t::capacity + 5; ++i) PROG(++steps);
  EXPECT_EQ(splash.count(), progress_t::capacity);
  EXPECT_EQ(steps, progress_t::capacity + 5);
}

}  // namespace
