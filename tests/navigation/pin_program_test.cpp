// The real main program with its real saver keeps the pins across restarts: reading, resolving and
// showing them are no changes, so the file stays as it was, in its order.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "filesys/filesys_t.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/ui/ui_test_support.h"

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

}  // namespace
