// Parts of the player view that stand without a main window: stream groups carried over to the next
// item, the notification-area sweep on a toolbar chain the test makes, and ending a renderer bound
// to a view without ending strangers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/base/app_name.h"
#include "player/view/player_view.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::player_view_t;

struct stream_spec_t {
  uint32_t group;
  const wchar_t* name;
  uint32_t flags;
  bool selected;  // in the previous item's groups
};

// Groups built from `specs` after `previous`; the records are the specs in order, indexed from 0.
player_view_t::groups_t grouped(const std::vector<stream_spec_t>& specs, const player_view_t::groups_t& previous) {
  std::vector<g_t::player_source_stream_t> records(specs.size());
  std::vector<g_t::player_source_stream_t*> pointers;
  for (size_t i = 0; i < specs.size(); ++i) {
    records[i].group = specs[i].group;
    records[i].flags = specs[i].flags;
    records[i].index = static_cast<uint32_t>(i);
    wcscpy(records[i].name, specs[i].name);
    pointers.push_back(&records[i]);
  }
  player_view_t::groups_t out;
  player_view_t::build_groups(pointers, previous, &out);
  return out;
}

// The previous item's groups with exactly the given choices.
player_view_t::groups_t chosen_before(const std::vector<stream_spec_t>& specs) {
  player_view_t::groups_t out = grouped(specs, {});
  for (auto& g : out)
    for (auto& s : g->streams) s->selected = specs[s->record.index].selected;
  return out;
}

// The indexes chosen in the new item's groups.
std::vector<uint32_t> chosen(const player_view_t::groups_t& previous, const std::vector<stream_spec_t>& next) {
  std::vector<uint32_t> indexes;
  for (auto& g : grouped(next, previous))
    for (auto& s : g->streams)
      if (s->selected) indexes.push_back(s->record.index);
  return indexes;
}

TEST(player_view_parts, stream_choices_carry_over_by_group_and_name) {
  struct case_t {
    const char* what;
    std::vector<stream_spec_t> before, next;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"the chosen name in the same group wins over the process's flags",
       {{1, L"English", 1, false}, {1, L"German", 0, true}},
       {{1, L"english", 1, 0}, {1, L"GERMAN", 0, 0}},
       {1}},
      {"a name of another group does not carry over",
       {{2, L"German", 0, true}},
       {{1, L"English", 1, 0}, {1, L"German", 0, 0}},
       {0}},
      {"of two earlier streams of one name the first decides",
       {{1, L"Commentary", 0, false}, {1, L"Commentary", 0, true}, {1, L"Main", 1, false}},
       {{1, L"Main", 1, 0}, {1, L"Commentary", 0, 0}},
       {0}},
      {"a group without flags and without a choice stays unchosen",
       {},
       {{1, L"a", 0, 0}, {1, L"b", 0, 0}, {3, L"c", 0, 0}, {3, L"d", 1, 0}},
       {3}},
      {"streams of one group number gather in one group, in the process's order",
       {},
       {{5, L"x", 1, 0}, {6, L"y", 1, 0}, {5, L"z", 1, 0}},
       {0, 1}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    player_view_t::groups_t previous = chosen_before(c.before);
    EXPECT_EQ(chosen(previous, c.next), c.expected);
  }
}

// A toolbar window that records the mouse points posted to it.
std::vector<std::pair<int, int>> g_points;

LRESULT CALLBACK recording_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_MOUSEMOVE) g_points.emplace_back(LOWORD(lp), HIWORD(lp));
  return ::DefWindowProcW(w, m, wp, lp);
}

HWND make_window(const wchar_t* cls, HWND parent, int w, int h) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = recording_proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = cls;
  ::RegisterClassW(&wc);
  return ::CreateWindowExW(0, cls, L"", parent ? WS_CHILD : WS_POPUP, 0, 0, w, h, parent, nullptr, wc.hInstance,
                           nullptr);
}

void pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

TEST(player_view_parts, the_sweep_moves_over_every_icon_of_the_overflow_toolbar) {
  // Wine has no overflow window of its own, so the chain is the test's alone.
  HWND overflow = make_window(L"NotifyIconOverflowWindow", nullptr, 100, 100);
  ASSERT_NE(overflow, nullptr);
  struct case_t {
    int width, height;
    std::vector<std::pair<int, int>> points;
  } cases[] = {
      {40, 16, {{5, 5}, {15, 5}, {25, 5}, {35, 5}, {5, 15}, {15, 15}, {25, 15}, {35, 15}}},
      {40, 5, {}},
      {6, 6, {{5, 5}}},
  };
  HWND toolbar = make_window(L"ToolbarWindow32", overflow, 1, 1);
  ASSERT_NE(toolbar, nullptr);
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ::SetWindowPos(toolbar, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    g_points.clear();
    player_view_t::cleanup_tasktray();
    pump();
    EXPECT_EQ(g_points, c.points);
  }
  ::DestroyWindow(overflow);
}

TEST(player_view_parts, a_stranger_with_the_renderers_window_survives_and_a_hanging_renderer_is_ended) {
  g_t::test::sandbox_t box("rdecoy");
  const std::wstring decoy = box.install(L"renderer_decoy.exe");
  HWND view = make_window(L"decoy_view_t", nullptr, 10, 10);
  wchar_t title[512];
  swprintf(title, 512, L"%ls_wasapi_renderer_0x%x", g_t::get_app_name(),
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(view)));
  const std::wstring cls = std::wstring(g_t::get_app_name()) + L"_wasapi_renderer_t";

  // No renderer window: nothing to do, at once.
  DWORD start = ::GetTickCount();
  player_view_t::kill_stale_renderer_of(view);
  EXPECT_LT(::GetTickCount() - start, 500u);

  g_t::test::process_t stranger;
  ASSERT_TRUE(stranger.start(decoy, L"\"" + decoy + L"\" " + cls + L"|" + title));
  ASSERT_NE(g_t::test::wait_for_window(cls.c_str(), title, 10000), nullptr);
  player_view_t::kill_stale_renderer_of(view);
  EXPECT_FALSE(stranger.wait(200)) << "a process that is not the renderer program is never killed";

  // The same program as the renderer program: asked, then killed when it does not go.
  const std::wstring saved = player_view_t::renderer_program();
  player_view_t::renderer_program() = g_t::without_long_prefix(decoy);
  player_view_t::kill_stale_renderer_of(view);
  player_view_t::renderer_program() = saved;
  EXPECT_TRUE(stranger.wait(2000));
  ::DestroyWindow(view);
}

}  // namespace
