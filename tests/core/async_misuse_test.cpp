// Misuse of the async-operation primitives is fatal, with the failed condition in "error.log".
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;

// Starts the probe program once per misuse, each time in a fresh sandbox with its own user folder,
// and follows it to its end. The log is read while the abort window is still open; command 1 then
// answers that window, and the process has to exit with code 3.
TEST(async_misuse, each_misuse_ends_the_process_with_its_condition_in_the_error_log) {
  const struct { int id; const char* expression; } cases[] = {
      {1, "::IsThreadAFiber()"},
      {2, "!::IsThreadAFiber()"},
      {3, "g_fiber"},
      {4, "!ff->do_barrier"},
      {5, "!do_barrier"},
  };
  for (const auto& c : cases) {
    sandbox_t box("misuse");
    box.make_user_dir();
    std::wstring exe = box.install(L"async_misuse_probe.exe");
    process_t probe;
    ASSERT_TRUE(probe.start(exe, L"\"" + exe + L"\" " + std::to_wstring(c.id)));
    HWND window = g_t::test::wait_for_window(L"trace_abort", L"velkin player runtime error", 20000, probe.id());
    ASSERT_NE(window, nullptr) << c.id;
    std::string log = g_t::test::read_file_bytes(box.user_dir() + L"error.log");
    size_t first = log.find("\r\n");
    ASSERT_NE(first, std::string::npos) << c.id;
    size_t second = log.find("\r\n", first + 2);
    // An entry's first line is its date, so the condition is the text between the first and second
    // CRLF.
    EXPECT_EQ(log.substr(first + 2, second - first - 2), c.expression) << c.id;
    ::PostMessageW(window, WM_COMMAND, 1, 0);
    DWORD code = 0;
    ASSERT_TRUE(probe.wait(10000, &code)) << c.id;
    EXPECT_EQ(code, 3u) << c.id;
  }
}

}  // namespace
