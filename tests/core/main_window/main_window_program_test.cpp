// The real main program's main windows: it starts with one, and ends, having written its settings and
// let its saver go, when that last window is closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "core/base/app_name.h"

#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;

// Whether a process runs the program `exe_name` from the folder `dir` (with a trailing backslash).
bool runs_from(const std::wstring& dir, const wchar_t* exe_name) {
  return !g_t::test::processes_running(dir, exe_name).empty();
}

TEST(main_program_windows, closing_the_last_window_writes_the_settings_lets_the_saver_go_and_exits_with_0) {
  sandbox_t box("lastwin");
  process_t program;
  ASSERT_TRUE(program.start(box.install_main_program()));
  HWND frame = nullptr;
  ASSERT_TRUE(g_t::test::wait_until(
      30000, [&] { return (frame = g_t::test::visible_window_of(program.id(), L"main_window_t")) != nullptr; }));
  ASSERT_TRUE(g_t::test::wait_until(20000, [&] { return runs_from(box.dir(), L"velkin_player_saver.exe"); }));
  std::wstring config = box.user_dir() + L"config.ini";
  EXPECT_EQ(::GetFileAttributesW(config.c_str()), INVALID_FILE_ATTRIBUTES) << "written only at the end";

  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  DWORD code = 0xFFFF;
  ASSERT_TRUE(program.wait(20000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(::GetPrivateProfileIntW(L"application", L"ver", 0, config.c_str()) > 1, true);
  EXPECT_GE(::GetPrivateProfileIntW(L"mw", L"mw_width", 0, config.c_str()), 640u);
  EXPECT_EQ(::GetPrivateProfileIntW(L"mw", L"mw_tree_pin[0]", 7, config.c_str()), 1u);
  EXPECT_TRUE(g_t::test::wait_until(20000, [&] { return !runs_from(box.dir(), L"velkin_player_saver.exe"); }));
}

// The image (RT_ICON id) that icon group `group` of `image` names; 0 when there is none.
WORD icon_image_of(HMODULE image, int group) {
  HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(group), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  if (!found || ::SizeofResource(image, found) < 6 + 14) return 0;
  const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(image, found)));
  WORD id = 0;
  std::memcpy(&id, bytes + 6 + 12, sizeof id);  // the first entry's image id
  return id;
}

TEST(main_program_windows, the_program_carries_its_own_icon_beside_the_file_system_icons) {
  std::wstring exe = g_t::without_long_prefix(g_t::get_module_dir()) + L"velkin_player_x86.exe";
  HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  WORD own = icon_image_of(image, 100), playlist = icon_image_of(image, 103), search = icon_image_of(image, 104);
  ::FreeLibrary(image);
  EXPECT_NE(own, 0);
  EXPECT_NE(own, playlist);
  EXPECT_NE(own, search);
  EXPECT_NE(playlist, search);
}

}  // namespace
