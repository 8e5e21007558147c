// Translucent moving with real processes under Wine and real mouse input: a harness plays both owners and
// shows a target with a known pattern; the overlay's test twin captures it through the stand-in. Clicks,
// drags, the copy's place and look mid-drag, resizing, and the restart after a hang.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/base/app_name.h"
#include "helpers/overlay/messages.h"
#include "helpers/overlay/move_geometry.h"
#include "tests/helpers/overlay_support.h"
#include "tests/support/ui_test_support.h"

namespace {

using namespace g_t::test;
namespace overlay = g_t::overlay;

constexpr DWORD wait_ms = 10000;
constexpr RECT target_rect = {200, 150, 360, 270};  // 160 x 120
constexpr POINT grab = {260, 170};                    // where the drag starts, inside the target

class overlay_drag : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hatch.start(box.install(L"moving_hatch_twin.exe")));
    release_left();
  }
  void TearDown() override { release_left(); }

  // Presses the button at `at` over the target and asks the overlay to take the move.
  LRESULT press_and_start(const overlay_target_t& target, POINT at) {
    move_cursor(at);
    press_left();
    return ::SendMessageW(hatch.control(), overlay::start_move_message, reinterpret_cast<WPARAM>(target.hwnd()),
                          MAKELPARAM(at.x, at.y));
  }

  // Where the copy's window must stand with the cursor at `cursor` for a drag that began at `grab` on a
  // target at target_rect (Wine reports no extended frame: the frame offset is 0).
  static POINT copy_position(POINT cursor) {
    return {g_t::grid_position(cursor.x - (grab.x - target_rect.left)).window,
            g_t::grid_position(cursor.y - (grab.y - target_rect.top)).window};
  }

  HWND copy() const {
    auto copies = hatch.copies();
    return copies.empty() ? nullptr : copies.front();
  }
  bool copy_at(POINT p) const {
    RECT r = {};
    return ::GetWindowRect(copy(), &r) && r.left == p.x && r.top == p.y;
  }

  sandbox_t box{"hatch_drag"};
  overlay_owners_t owners{box};
  overlay_process_t hatch;
};

TEST_F(overlay_drag, a_click_ends_the_move_at_once_and_never_moves_the_target) {
  overlay_target_t target(target_rect);
  struct {
    int dx, dy;
  } moves[] = {{0, 0}, {3, -3}, {-2, 3}};  // released within 250 ms, at most 3 pixels away
  for (auto m : moves) {
    SCOPED_TRACE(testing::Message() << "moved by " << m.dx << ", " << m.dy);
    target.clear_events();
    ASSERT_EQ(press_and_start(target, grab), 1);
    if (m.dx || m.dy) move_cursor({grab.x + m.dx, grab.y + m.dy});
    release_left();
    overlay_target_t::event_t ended;
    ASSERT_TRUE(target.wait_for(overlay::move_ended_message, wait_ms, &ended));
    EXPECT_EQ(ended.rect.left, target_rect.left);
    EXPECT_EQ(ended.rect.top, target_rect.top);
    EXPECT_EQ(target.count(overlay::move_taken_message), 0);
    EXPECT_EQ(target.rect().left, target_rect.left);
  }
  EXPECT_FALSE(hatch.process.wait(0));
}

TEST_F(overlay_drag, a_drag_parks_the_target_while_the_copy_follows_and_lands_it_where_the_copy_was) {
  struct {
    const char* name;
    bool topmost;
    bool hold_still;  // a press held without moving becomes a drag after a quarter second
  } cases[] = {{"plain target", false, false}, {"topmost target", true, false}, {"held still", false, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    overlay_target_t target(target_rect, c.topmost);
    ASSERT_EQ(press_and_start(target, grab), 1);
    if (!c.hold_still) move_cursor({grab.x + 41, grab.y + 27});
    overlay_target_t::event_t taken;
    ASSERT_TRUE(target.wait_for(overlay::move_taken_message, wait_ms, &taken))
        << "ended as a click: " << target.count(overlay::move_ended_message);
    EXPECT_EQ(taken.rect.left, overlay::parked_position);
    EXPECT_EQ(taken.rect.top, overlay::parked_position);
    EXPECT_EQ(::SendMessageW(hatch.control(), overlay::start_move_message, reinterpret_cast<WPARAM>(target.hwnd()),
                             MAKELPARAM(grab.x, grab.y)),
              0)
        << "a second start while moving";

    // Cursor positions whose image would start left of or above the screen's origin included.
    POINT path[] = {{grab.x + 41, grab.y + 27}, {grab.x + 42, grab.y + 30}, {50, 13}, {61, 300}, {400, 333}};
    for (POINT p : path) {
      move_cursor(p);
      POINT want = copy_position(p);
      EXPECT_TRUE(wait_until(wait_ms, [&] { return copy_at(want); }))
          << "cursor (" << p.x << ", " << p.y << "): copy not at (" << want.x << ", " << want.y << ")";
      EXPECT_EQ(want.x % 4, 0);
      EXPECT_EQ(want.y % 4, 0);
    }
    RECT copy_rect = {};
    ::GetWindowRect(copy(), &copy_rect);
    EXPECT_EQ(copy_rect.right - copy_rect.left, 160 + 16);
    EXPECT_EQ(copy_rect.bottom - copy_rect.top, 120 + 16);

    const POINT drop = path[std::size(path) - 1];
    release_left();
    overlay_target_t::event_t ended;
    ASSERT_TRUE(target.wait_for(overlay::move_ended_message, wait_ms, &ended));
    EXPECT_EQ(ended.rect.left, drop.x - (grab.x - target_rect.left));
    EXPECT_EQ(ended.rect.top, drop.y - (grab.y - target_rect.top));
    EXPECT_EQ(target.topmost(), c.topmost);
    EXPECT_TRUE(wait_until(wait_ms, [&] { return copy_at({overlay::copy_rest_position, overlay::copy_rest_position}); }));
    EXPECT_FALSE(hatch.process.wait(0)) << "the move's end took the hang path";
  }
}

TEST_F(overlay_drag, mid_drag_the_copy_shows_the_target_through_a_hatch_fixed_to_the_screens_grid) {
  overlay_target_t target(target_rect);
  ASSERT_EQ(press_and_start(target, grab), 1);
  // The image lands at (413, 302): phases 1 and 2, so a hatch tied to the window would show shifted.
  const POINT cursor = {413 + (grab.x - target_rect.left), 302 + (grab.y - target_rect.top)};
  const POINT image = {413, 302};
  move_cursor(cursor);
  ASSERT_TRUE(target.wait_for(overlay::move_taken_message, wait_ms));
  ASSERT_TRUE(wait_until(wait_ms, [&] { return copy_at(copy_position(cursor)); }));

  // Frames keep coming every 16 ms: look until a whole one is on the screen. Inside the copy's window,
  // off the hatch, the target's pixels lifted by 1/255; on the hatch diagonals and in the copy's empty
  // margin the colour key: the background where the system keys out what Direct3D drew, the key colour
  // black itself where it does not (Wine).
  RECT window = {};
  ASSERT_TRUE(::GetWindowRect(copy(), &window));
  capture_t shot;
  int wrong = 0, hatch_background = 0, hatch_black = 0;
  auto judge = [&] {
    shot = capture_screen({0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
    wrong = hatch_background = hatch_black = 0;
    for (int y = window.top; y < window.bottom; ++y) {
      for (int x = window.left; x < window.right; ++x) {
        const uint32_t got = shot.at(x, y);
        const bool in_image = x >= image.x && y >= image.y && x < image.x + 160 && y < image.y + 120;
        const bool on_hatch = (x & 3) == (y & 3);
        if (in_image && !on_hatch) {
          wrong += got != overlay_target_t::pattern(x - image.x, y - image.y) + 0x010101;
        } else if (got != overlay_owners_t::background_colour && got != 0) {
          ++wrong;
        } else if (in_image) {
          ++(got == 0 ? hatch_black : hatch_background);
        }
      }
    }
    return wrong == 0;
  };
  EXPECT_TRUE(wait_until(wait_ms, judge)) << wrong << " pixels differ";
  std::wstring path = g_t::without_long_prefix(g_t::get_module_dir()) + L"overlay_mid_drag.bmp";
  shot.save_bmp(path);
  std::printf("mid-drag screenshot: %ls; hatch pixels showing the background: %d, black: %d\n", path.c_str(),
              hatch_background, hatch_black);
  EXPECT_EQ(hatch_background + hatch_black, 160 * 120 / 4) << "one pixel in four of the image lies on a diagonal";
  release_left();
  EXPECT_TRUE(target.wait_for(overlay::move_ended_message, wait_ms));
  EXPECT_FALSE(hatch.process.wait(0)) << "the move's end took the hang path";
}

TEST_F(overlay_drag, the_copy_takes_the_targets_new_size_plus_16_each_way) {
  overlay_target_t target(target_rect);
  ::SendMessageW(hatch.control(), overlay::attach_message, reinterpret_cast<WPARAM>(target.hwnd()), 0);
  auto copy_size_is = [&](int w, int h) {
    RECT r = {};
    return ::GetWindowRect(copy(), &r) && r.right - r.left == w && r.bottom - r.top == h;
  };
  ASSERT_TRUE(copy_size_is(160 + 16, 120 + 16));
  target.resize(220, 150);
  ::PostMessageW(hatch.control(), overlay::size_message, reinterpret_cast<WPARAM>(target.hwnd()), 0);
  EXPECT_TRUE(wait_until(wait_ms, [&] { return copy_size_is(220 + 16, 150 + 16); }));

  // And a drag afterwards shows the grown target whole.
  ASSERT_EQ(press_and_start(target, grab), 1);
  move_cursor({grab.x + 40, grab.y + 40});
  ASSERT_TRUE(target.wait_for(overlay::move_taken_message, wait_ms));
  release_left();
  overlay_target_t::event_t ended;
  ASSERT_TRUE(target.wait_for(overlay::move_ended_message, wait_ms, &ended));
  EXPECT_EQ(ended.rect.right - ended.rect.left, 220);
  EXPECT_FALSE(hatch.process.wait(0)) << "the move's end took the hang path";
}

// The restart must start the overlay from its own path even where that path has spaces and a program
// sits at a prefix of it; so the overlay runs here from "hatch dir", beside a "hatch.exe".
std::wstring install_in_folder_with_space(const sandbox_t& box) {
  std::wstring dir = box.dir() + L"hatch dir\\";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  ::CopyFileW((box.dir() + L"app_name.ini").c_str(), (dir + L"app_name.ini").c_str(), FALSE);
  ::CopyFileW(box.install(L"moving_hatch_twin.exe").c_str(), (dir + L"moving_hatch_twin.exe").c_str(), FALSE);
  ::CopyFileW(box.install(L"plain_window_probe.exe").c_str(), (box.dir() + L"hatch.exe").c_str(), FALSE);
  return dir + L"moving_hatch_twin.exe";
}

std::wstring image_path(DWORD process_id) {
  g_t::handle_t process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  wchar_t path[MAX_PATH * 2] = {};
  DWORD n = MAX_PATH * 2;
  if (!process || !::QueryFullProcessImageNameW(process.get(), 0, path, &n)) return {};
  return path;
}

TEST(overlay_hang, a_move_whose_end_hangs_restarts_the_overlay_and_the_target_lands_once_it_pumps_again) {
  sandbox_t box("hatch_hang");
  overlay_owners_t owners(box);
  const std::wstring exe = install_in_folder_with_space(box);
  overlay_process_t hatch;
  ASSERT_TRUE(hatch.start(exe));
  release_left();
  overlay_target_t target(target_rect);
  move_cursor(grab);
  press_left();
  ASSERT_EQ(::SendMessageW(hatch.control(), overlay::start_move_message, reinterpret_cast<WPARAM>(target.hwnd()),
                           MAKELPARAM(grab.x, grab.y)),
            1);
  const POINT drop = {grab.x + 60, grab.y + 50};
  move_cursor(drop);
  ASSERT_TRUE(target.wait_for(overlay::move_taken_message, wait_ms));

  // The target's thread stops pumping; putting it back at the end of the move now waits for ever.
  target.freeze();
  release_left();
  DWORD code = 99;
  ASSERT_TRUE(hatch.process.wait(wait_ms, &code)) << "the stuck overlay did not end";
  EXPECT_EQ(code, 0u);
  HWND renewed = nullptr;
  ASSERT_TRUE(wait_until(wait_ms, [&] { return (renewed = find_control_window(hatch.id())) != nullptr; }))
      << "no new overlay";
  DWORD renewed_id = 0;
  ::GetWindowThreadProcessId(renewed, &renewed_id);
  g_t::handle_t renewed_process(::OpenProcess(SYNCHRONIZE, FALSE, renewed_id));
  EXPECT_EQ(image_path(renewed_id), g_t::without_long_prefix(exe));

  // The parked target was sent back without waiting for it: it lands when it pumps again.
  target.thaw();
  overlay_target_t::event_t ended;
  ASSERT_TRUE(target.wait_for(overlay::move_ended_message, wait_ms, &ended));
  EXPECT_EQ(target.rect().left, drop.x - (grab.x - target_rect.left));
  EXPECT_EQ(target.rect().top, drop.y - (grab.y - target_rect.top));

  // The new overlay ends as soon as nobody wants it.
  owners.answer(0, 0);
  EXPECT_EQ(::WaitForSingleObject(renewed_process.get(), wait_ms), WAIT_OBJECT_0);
  if (::WaitForSingleObject(renewed_process.get(), 0) != WAIT_OBJECT_0) {
    g_t::handle_t kill(::OpenProcess(PROCESS_TERMINATE, FALSE, renewed_id));
    ::TerminateProcess(kill.get(), 99);
  }
}

}  // namespace
