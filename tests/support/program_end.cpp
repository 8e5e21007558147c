// What the real main program leaves when it has ended. Test thread.
#include "tests/support/program_end.h"

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace g_t::test {

void expect_settings_written_and_no_error_log(const sandbox_t& box) {
  EXPECT_TRUE(wait_until(30000, [&] { return processes_running(box.dir(), L"velkin_player_saver.exe").empty(); }))
      << "the saver writes and ends";
  const std::wstring config = box.user_dir() + L"config.ini";
  EXPECT_GT(::GetPrivateProfileIntW(L"application", L"ver", 0, config.c_str()), 1u) << "config.ini written";
  EXPECT_EQ(read_file_bytes(box.user_dir() + L"error.log"), "");
}

}  // namespace g_t::test
