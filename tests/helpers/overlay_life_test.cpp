// The overlay process's life with real processes under Wine, driven by a harness that plays both owners:
// start-up without window capture, the single instance, the liveness ticks, attach and detach, and which
// windows it takes at all. No input.
#include <gtest/gtest.h>
#include <windows.h>

#include "helpers/overlay/messages.h"
#include "tests/helpers/overlay_support.h"

namespace {

using namespace g_t::test;
namespace overlay = g_t::overlay;

constexpr DWORD start_ms = 10000;

TEST(overlay_life, the_program_exits_at_once_with_code_0_where_window_capture_is_missing) {
  // Windows.Graphics.Capture cannot be activated under Wine: the deliverable counts that as unsupported.
  sandbox_t box("hatch_real");
  overlay_owners_t owners(box);
  process_t real;
  ASSERT_TRUE(real.start(box.install(L"velkin_player_moving_hatch.exe")));
  DWORD code = 99;
  ASSERT_TRUE(real.wait(start_ms, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(find_control_window(), nullptr);
}

TEST(overlay_life, a_second_overlay_exits_at_once_with_code_0_and_the_first_runs_on) {
  sandbox_t box("hatch_twice");
  overlay_owners_t owners(box);
  overlay_process_t first;
  ASSERT_TRUE(first.start(box.install(L"moving_hatch_twin.exe")));
  process_t second;
  ASSERT_TRUE(second.start(box.dir() + L"moving_hatch_twin.exe"));
  DWORD code = 99;
  ASSERT_TRUE(second.wait(start_ms, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(first.process.wait(0));
  EXPECT_EQ(find_control_window(), first.control());
}

TEST(overlay_life, the_overlay_lives_while_one_owner_wants_it_and_ends_after_ten_more_asks) {
  struct {
    const char* name;
    bool with_app, with_ch_div;
    LRESULT app_answer, ch_div_answer;  // after the first tick
    bool lives;
  } cases[] = {
      {"only the main program wants it", true, true, 1, 0, true},
      {"only the channel divider wants it", true, true, 0, 1, true},
      {"the channel divider alone wants it", false, true, 0, 1, true},
      {"both owners stop wanting it", true, true, 0, 0, false},
      {"the main program alone stops wanting it", true, false, 0, 0, false},
      {"the channel divider alone stops wanting it", false, true, 0, 0, false},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    sandbox_t box("hatch_life");
    overlay_owners_t owners(box, c.with_app, c.with_ch_div);
    overlay_process_t hatch;
    ASSERT_TRUE(hatch.start(box.install(L"moving_hatch_twin.exe")));
    // The main program's window is asked first on every tick, so its count is exact.
    owner_window_t& watched = c.with_app ? owners.app : owners.ch_div;
    ASSERT_TRUE(wait_until(start_ms, [&] { return watched.asks > 0; }));
    owners.answer(c.app_answer, c.ch_div_answer);
    if (c.lives) {
      // The next tick decides; the one after it shows the overlay survived.
      const int asks = watched.asks;
      EXPECT_TRUE(wait_until(start_ms, [&] { return watched.asks >= asks + 2; }));
      EXPECT_FALSE(hatch.process.wait(0)) << "ended although an owner wants it";
      continue;
    }
    DWORD code = 99;
    ASSERT_TRUE(hatch.process.wait(start_ms, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(watched.refusals, 11) << "the tick's ask and ten more, 10 ms apart";
  }
}

TEST(overlay_life, a_detached_targets_copy_goes_at_once_and_a_destroyed_ones_at_the_next_tick) {
  sandbox_t box("hatch_prune");
  overlay_owners_t owners(box);
  overlay_process_t hatch;
  ASSERT_TRUE(hatch.start(box.install(L"moving_hatch_twin.exe")));
  overlay_target_t detached({100, 100, 260, 220}), destroyed({300, 100, 460, 220});
  ::SendMessageW(hatch.control(), overlay::attach_message, reinterpret_cast<WPARAM>(detached.hwnd()), 0);
  ::SendMessageW(hatch.control(), overlay::attach_message, reinterpret_cast<WPARAM>(destroyed.hwnd()), 0);
  ASSERT_EQ(hatch.copies().size(), 2u);

  ::SendMessageW(hatch.control(), overlay::detach_message, reinterpret_cast<WPARAM>(detached.hwnd()), 0);
  EXPECT_EQ(hatch.copies().size(), 1u);

  destroyed.destroy();
  const int asks = owners.app.asks;
  ASSERT_TRUE(wait_until(start_ms, [&] { return owners.app.asks > asks; }));
  EXPECT_TRUE(wait_until(500, [&] { return hatch.copies().empty(); })) << "still there after the tick";
  EXPECT_FALSE(hatch.process.wait(0));
}

TEST(overlay_life, windows_of_other_processes_are_neither_attached_nor_moved) {
  // Any process can send the control window messages; only the owners' processes may have their
  // windows parked and moved.
  sandbox_t box("hatch_foreign");
  overlay_owners_t owners(box);
  overlay_process_t hatch;
  ASSERT_TRUE(hatch.start(box.install(L"moving_hatch_twin.exe")));
  process_t stranger;
  ASSERT_TRUE(stranger.start(box.install(L"plain_window_probe.exe"), L"plain_window_probe.exe stranger"));
  HWND foreign = wait_for_window(L"STATIC", L"stranger", start_ms, stranger.id());
  ASSERT_NE(foreign, nullptr);
  RECT before = {};
  ::GetWindowRect(foreign, &before);

  ::SendMessageW(hatch.control(), overlay::attach_message, reinterpret_cast<WPARAM>(foreign), 0);
  EXPECT_TRUE(hatch.copies().empty());
  POINT inside = {before.left + 10, before.top + 10};
  EXPECT_EQ(::SendMessageW(hatch.control(), overlay::start_move_message, reinterpret_cast<WPARAM>(foreign),
                           MAKELPARAM(inside.x, inside.y)),
            0);
  EXPECT_TRUE(hatch.copies().empty());

  // An owner's own window is taken.
  overlay_target_t own({100, 300, 260, 420});
  ::SendMessageW(hatch.control(), overlay::attach_message, reinterpret_cast<WPARAM>(own.hwnd()), 0);
  EXPECT_EQ(hatch.copies().size(), 1u);
  RECT after = {};
  ::GetWindowRect(foreign, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
}

}  // namespace
