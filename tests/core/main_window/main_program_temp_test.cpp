// The real main program's temporary folder, named after its application name: what it extracted of a
// nested archive is gone once it ends by closing its window or by the exit command, and after it was
// killed, once the next start (the one that holds the mutex, not a second one that forwards) is up.
// Test thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "tests/filesys/archive_support.h"
#include "tests/support/folder_files.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::files_in;
using g_t::test::process_t;
using g_t::test::sandbox_t;
using g_t::test::wait_until;

enum class end_t { close_window, exit_command, killed };

struct end_case_t {
  const char* name;
  end_t end;
};

class main_program_temp : public testing::TestWithParam<end_case_t> {};

TEST_P(main_program_temp, what_the_program_extracted_is_gone_after_it_ends) {
  sandbox_t box(GetParam().name);
  const std::wstring exe = box.install_main_program();
  ::CreateDirectoryW((box.dir() + L"plugins").c_str(), nullptr);
  ::CopyFileW((g_t::without_long_prefix(g_t::get_module_dir()) + L"tiny_archive.spi").c_str(),
              (box.dir() + L"plugins\\tiny_archive.spi").c_str(), FALSE);
  const std::string inner = g_t::test::tiny_archive({{"x.txt", "inner bytes"}, {"y.txt", "why"}});
  g_t::test::write_file_bytes(box.dir() + L"outer.tarc", g_t::test::tiny_archive({{"inner.tarc", inner}}));
  const std::wstring temp = box.temp_dir();
  ASSERT_NE(temp.find(L"\\" + box.app_name() + L"\\"), std::wstring::npos);

  // The file list shows the inner archive, which is extracted to be listed.
  process_t program;
  ASSERT_TRUE(program.start(exe, L"\"" + exe + L"\" \"" + box.dir() + L"outer.tarc\\inner.tarc\""));
  ASSERT_TRUE(wait_until(30000, [&] { return !g_t::test::visible_windows_of(program.id(), L"main_window_t").empty(); }));
  ASSERT_TRUE(wait_until(30000, [&] { return !files_in(temp).empty(); })) << "nothing was extracted";
  HWND frame = g_t::test::visible_window_of(program.id(), L"main_window_t");

  // A second start only forwards its command line: it leaves the running program's files alone.
  process_t second;
  DWORD second_code = 1;
  ASSERT_TRUE(second.start(exe, L"\"" + exe + L"\"") && second.wait(30000, &second_code));
  EXPECT_EQ(second_code, 0u);
  EXPECT_FALSE(files_in(temp).empty());

  DWORD code = 0xFFFF;
  switch (GetParam().end) {
    case end_t::close_window:
      // The forwarded start may have opened another window: every window in use is closed.
      for (HWND w : g_t::test::visible_windows_of(program.id(), L"main_window_t")) ::PostMessageW(w, WM_CLOSE, 0, 0);
      ASSERT_TRUE(program.wait(30000, &code));
      EXPECT_EQ(code, 0u);
      break;
    case end_t::exit_command:
      ::PostMessageW(frame, WM_COMMAND, 8, 0);
      ASSERT_TRUE(program.wait(30000, &code));
      EXPECT_EQ(code, 0u);
      break;
    case end_t::killed: {
      program.kill();
      ASSERT_TRUE(program.wait(10000));
      EXPECT_FALSE(files_in(temp).empty()) << "a killed program deletes nothing";
      process_t next;
      ASSERT_TRUE(next.start(exe));
      ASSERT_TRUE(wait_until(30000, [&] { return !g_t::test::visible_windows_of(next.id(), L"main_window_t").empty(); }));
      EXPECT_EQ(files_in(temp), std::vector<std::wstring>{});
      ::PostMessageW(g_t::test::visible_window_of(next.id(), L"main_window_t"), WM_COMMAND, 8, 0);
      EXPECT_TRUE(next.wait(30000));
      break;
    }
  }
  EXPECT_EQ(files_in(temp), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(ends, main_program_temp,
                         testing::Values(end_case_t{"tmp_close", end_t::close_window},
                                         end_case_t{"tmp_exit", end_t::exit_command},
                                         end_case_t{"tmp_kill", end_t::killed}),
                         [](const testing::TestParamInfo<end_case_t>& info) { return std::string(info.param.name); });

}  // namespace
