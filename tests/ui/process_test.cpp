// The toolkit in a program of its own: a failed window creation is fatal with its statement, and the
// language file is found beside the program whatever the current folder.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/trace.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using namespace g_t::test;

TEST(toolkit_process, a_window_that_cannot_be_created_ends_the_program_with_its_creation_statement) {
  sandbox_t box("ui_fatal");
  std::wstring exe = box.install(L"ui_probe.exe");
  box.make_user_dir();
  process_t p;
  ASSERT_TRUE(p.start(exe, L"\"" + exe + L"\" window"));
  HWND report = wait_for_window(L"trace_abort", L"velkin player runtime error", 10000, p.id());
  EXPECT_TRUE(report);
  std::string log = read_file_bytes(box.user_dir() + L"error.log");
  EXPECT_NE(log.find("handle.reset( ::CreateWindowEx( 0, L\"probe_t\", L\"\", WS_CHILD, 0, 0, 10, 10, parent, "
                     "nullptr, ::GetModuleHandle( nullptr ), nullptr ) )"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("create_child"), std::string::npos) << log;
  if (report) ::PostMessageW(report, WM_COMMAND, 1, 0);  // the abort button
  DWORD code = 0;
  EXPECT_TRUE(p.wait(5000, &code));
  EXPECT_EQ(code, g_t::fatal_exit_code);
}

TEST(toolkit_process, the_language_file_is_read_from_the_program_folder) {
  sandbox_t box("ui_lang");
  std::wstring exe = box.install(L"ui_probe.exe");
  ::CreateDirectoryW((box.dir() + L"languages").c_str(), nullptr);
  const wchar_t text[] = L"\xFEFF再生=Play;";
  write_file_bytes(box.dir() + L"languages\\jpn.lang",
                   std::string(reinterpret_cast<const char*>(text), sizeof(text) - sizeof(wchar_t)));
  process_t p;
  ASSERT_TRUE(p.start(exe, L"\"" + exe + L"\" language"));  // the current folder stays the test's
  DWORD code = 99;
  ASSERT_TRUE(p.wait(10000, &code));
  EXPECT_EQ(code, 0u);
}

}  // namespace
