// The real main program with its real saver keeps the pins across restarts: reading, resolving and
// showing them are no changes, so the file stays as it was, in its order. Files another program holds
// while the program starts get one notice and are not written over, not even after a change. A pin and
// a bookmark in archives whose plug-in sleeps while it lists them do not hold back the first window, nor
// keep it from answering.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "tests/filesys/slow_archive_support.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;

std::string pin_file_of(const std::vector<std::wstring>& texts) {
  g_t::byte_vector_t out;
  g_t::append_u32(out, 1);
  g_t::append_u32(out, static_cast<uint32_t>(texts.size()));
  for (const std::wstring& text : texts) g_t::append_sized_text(out, text.c_str(), text.size());
  return std::string(out.begin(), out.end());
}

// The program's visible main window once it is built (its start-up splash, "progress_t", is gone), or
// null before.
HWND main_window_of(DWORD process_id) {
  if (g_t::test::visible_window_of(process_id, L"progress_t")) return nullptr;
  return g_t::test::visible_window_of(process_id, L"main_window_t");
}

// Starts the program, lets its window come up and its tree settle, keeps what the screen shows of the
// window in `shot` when one is named, closes it and waits for its end.
void run_once(const sandbox_t& box, const wchar_t* shot) {
  process_t program;
  ASSERT_TRUE(program.start(box.install_main_program()));
  HWND window = nullptr;
  ASSERT_TRUE(g_t::test::wait_until(30000, [&] {
    ::Sleep(500);  // the tree marks its pins after the window is shown
    return (window = main_window_of(program.id())) != nullptr;
  }));
  if (shot) {
    ::Sleep(500);
    RECT area = {};
    ::GetWindowRect(window, &area);
    EXPECT_TRUE(g_t::test::capture_screen(area).save_bmp(g_t::get_module_dir() + shot));
  }
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 0xFFFF;
  ASSERT_TRUE(program.wait(30000, &code));
  EXPECT_EQ(code, 0u);
}

// The path text the program gives a folder, as a pin stores it.
std::wstring text_of(const std::wstring& dir) {
  g_t::path_t made;
  EXPECT_TRUE(g_t::filesys_t::inst()->make_path(made, dir.c_str()));
  return made.path.c_str();
}

TEST(pin_program, a_restarted_program_keeps_the_pins_in_their_order_and_rewrites_nothing_it_did_not_change) {
  // Making paths here waits for the async scheduler's window, as in the program.
  ::OleInitialize(nullptr);
  g_t::app_window_t::inst();
  sandbox_t box("pinrun");
  box.make_user_dir();
  std::wstring dir = g_t::without_long_prefix(box.dir());
  ASSERT_TRUE(::CreateDirectoryW((dir + L"pins_a").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((dir + L"pins_b").c_str(), nullptr));
  const std::wstring a = text_of(dir + L"pins_a"), b = text_of(dir + L"pins_b");
  const std::wstring file = box.user_dir() + L"pin.bin";
  // Against the folders' listing order: the tree makes the pins' items in the list's order.
  const std::string stored = pin_file_of({b, a});
  g_t::test::write_file_bytes(file, stored);
  WIN32_FILE_ATTRIBUTE_DATA before = {};
  ASSERT_TRUE(::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &before));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The restarted program's tree, for a person to see the pins in their stored order.
    run_once(box, run == 1 ? L"pin_program_restart.bmp" : nullptr);
    EXPECT_EQ(g_t::test::read_file_bytes(file), stored);
    WIN32_FILE_ATTRIBUTE_DATA after = {};
    ASSERT_TRUE(::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(::CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime), 0) << "nothing changed, nothing saved";
  }
}

// The first visible folder tree among the window's descendants.
HWND tree_of(HWND main_window) {
  HWND found = nullptr;
  ::EnumChildWindows(
      main_window,
      [](HWND child, LPARAM out) {
        wchar_t cls[32] = {};
        ::GetClassNameW(child, cls, 32);
        if (std::wstring(cls) != L"tree_view_t" || !::IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(out) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// A click of the real mouse on the second row's pin mark, at the right edge of the tree (the first
// row, the desktop, takes no pin): with the pins read, the row of the pinned folder, which the click
// unpins.
void click_second_pin_mark(HWND tree) {
  RECT area = {};
  ::GetClientRect(tree, &area);
  POINT at = {area.right - 3, 30};
  ::ClientToScreen(tree, &at);
  ::SetCursorPos(at.x, at.y);
  INPUT press[2] = {{INPUT_MOUSE}, {INPUT_MOUSE}};
  press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &press[0], sizeof(INPUT));
  ::Sleep(100);
  ::SendInput(1, &press[1], sizeof(INPUT));
}

std::wstring dialog_text(HWND dialog) {
  wchar_t text[2048] = {};
  ::GetDlgItemTextW(dialog, 0xFFFF, text, 2048);  // a message box's text
  return text;
}

TEST(pin_program, files_another_program_holds_at_the_start_get_one_notice_and_survive_a_pin_and_the_exit) {
  ::OleInitialize(nullptr);
  g_t::app_window_t::inst();
  sandbox_t box("pinheld");
  box.make_user_dir();
  std::wstring dir = g_t::without_long_prefix(box.dir());
  ASSERT_TRUE(::CreateDirectoryW((dir + L"pins_a").c_str(), nullptr));
  const std::string pins = pin_file_of({text_of(dir + L"pins_a")});
  const std::wstring pin_file = box.user_dir() + L"pin.bin", config_file = box.user_dir() + L"config.ini";
  {
    g_t::config_params_t settings(box.user_dir());
    settings.mw_width = 900;
    settings.write();
  }
  const std::string config = g_t::test::read_file_bytes(config_file);
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "readable");
    g_t::test::write_file_bytes(pin_file, pins);
    g_t::test::write_file_bytes(config_file, config);
    g_t::file_handle_t holds[2];
    if (held) {
      for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(holds[i].reset(::CreateFileW((i ? config_file : pin_file).c_str(), GENERIC_READ, 0, nullptr,
                                                 OPEN_EXISTING, 0, nullptr)));
    }
    process_t program;
    ASSERT_TRUE(program.start(box.install_main_program()));
    if (held) {
      HWND notice = nullptr;
      ASSERT_TRUE(g_t::test::wait_until(30000, [&] { return (notice = g_t::test::visible_window_of(program.id(), L"#32770")) != nullptr; }));
      const std::wstring text = dialog_text(notice);
      EXPECT_NE(text.find(L"pin.bin"), std::wstring::npos) << std::string(text.begin(), text.end());
      EXPECT_NE(text.find(L"config.ini"), std::wstring::npos);
      for (auto& h : holds) h.reset();
      ::PostMessageW(notice, WM_COMMAND, IDOK, 0);
      ASSERT_TRUE(g_t::test::wait_until(10000, [&] { return !::IsWindow(notice); }));
    }
    HWND window = nullptr;
    ASSERT_TRUE(g_t::test::wait_until(30000, [&] {
      ::Sleep(500);  // the tree marks its pins after the window is shown
      return (window = main_window_of(program.id())) != nullptr;
    }));
    HWND tree = nullptr;
    // The tree pane comes after the window; on two loaded processors it was once not there within 10 s.
    ASSERT_TRUE(g_t::test::wait_until(30000, [&] { return (tree = tree_of(window)) != nullptr; }));
    ::Sleep(2000);  // the tree lists its first rows
    click_second_pin_mark(tree);
    ::Sleep(1500);

    EXPECT_EQ(g_t::test::visible_window_of(program.id(), L"#32770"), nullptr) << "one notice only";
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 0xFFFF;
    ASSERT_TRUE(program.wait(30000, &code));
    EXPECT_EQ(code, 0u);
    // The saver writes what it was sent once the program's end closes its pipe.
    EXPECT_TRUE(g_t::test::wait_until(30000, [&] {
      return g_t::test::processes_running(box.dir(), L"velkin_player_saver.exe").empty();
    }));
    if (held) {
      EXPECT_EQ(g_t::test::read_file_bytes(pin_file), pins);
      EXPECT_EQ(g_t::test::read_file_bytes(config_file), config);
    } else {
      // The same click on a file the program could read unpins the folder.
      EXPECT_NE(g_t::test::read_file_bytes(pin_file), pins);
    }
  }
}

TEST(pin_program, the_first_window_shows_while_a_pinned_folder_and_a_bookmark_are_in_archives_still_being_listed) {
  sandbox_t box("pinstall");
  box.make_user_dir();
  // Long enough that a window waiting for either listing shows, and answers, only well after it.
  const std::wstring log_file = g_t::test::stall_pin_and_bookmark(box, 30000);
  auto logged = [&](const std::string& what) { return g_t::test::read_file_bytes(log_file).find(what) != std::string::npos; };

  process_t program;
  ASSERT_TRUE(program.start(box.install_main_program()));
  HWND window = nullptr;
  ASSERT_TRUE(g_t::test::wait_until(60000, [&] { return (window = main_window_of(program.id())) != nullptr; }));
  const bool woke_at_show = logged("listing woke");
  // The listings start from pool threads, possibly only after the window is up.
  EXPECT_TRUE(g_t::test::wait_until(10000, [&] { return logged("listing sleeps"); }))
      << g_t::test::read_file_bytes(log_file);
  EXPECT_FALSE(woke_at_show) << "the window waited for a listing:\n" << g_t::test::read_file_bytes(log_file);
  // The window shows before its parts are made; its first answer comes once they are, which takes
  // seconds on a loaded machine with or without a plug-in. It must come while the listings sleep.
  DWORD_PTR answer = 0;
  ASSERT_TRUE(::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer));
  EXPECT_FALSE(logged("listing woke")) << "the window's build waited for a listing:\n"
                                       << g_t::test::read_file_bytes(log_file);
  // From then on it answers while they sleep, each round trip within 2 s.
  int trips = 0;
  for (; trips < 10 && !logged("listing woke"); ++trips) {
    if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer)) {
      ADD_FAILURE() << "round trip " << trips << " took over 2 s:\n" << g_t::test::read_file_bytes(log_file);
      break;
    }
    ::Sleep(300);
  }
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 0xFFFF;
  ASSERT_TRUE(program.wait(60000, &code));
  EXPECT_EQ(code, 0u);
}

}  // namespace
