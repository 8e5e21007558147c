// The end of a playback process: terminate asks, waits a second and kills; a request that hangs is
// not waited for; a second terminate does nothing more; the last release ends the child; a child the
// system does not end is given up after a while. Test thread.
#include <gtest/gtest.h>

#include "core/async/async_errors.h"
#include "core/clients/pipe_server.h"
#include "tests/player/process_support.h"

namespace {

using namespace player_test;

TEST(player_process_end, terminate_kills_a_child_silent_for_five_seconds) {
  struct row_t {
    const char* what;
    const char* script;
    bool request_hangs;  // a set_path_async on another thread holds the pipe
    std::vector<uint32_t> codes;
  };
  const row_t rows[] = {
      {"ignoring command 14", "14 sleep:5000\n", false, {32, 14}},
      {"inside a request", "9 sleep:5000 u32:1\n", true, {32, 9}},  // nothing is asked meanwhile
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    stand_in_box_t run("pe_silent", r.script);
    process_ptr_t p = run.start();
    const DWORD pid = p->process_id();
    g_t::handle_t child = open_process(pid);
    std::unique_ptr<hanging_request_t> item;
    if (r.request_hangs) item = std::make_unique<hanging_request_t>(p.get(), run);
    const DWORD start = ::GetTickCount();
    p->terminate();
    std::printf("terminate took %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
    // Killed (exit code 0) while still silent: its own end, after the 5 s, would give 14.
    DWORD code = 99;
    ASSERT_TRUE(ended(child, 0, &code));
    EXPECT_EQ(code, 0u);
    if (item) {
      EXPECT_EQ(item->outcome(), 2);
    }
    EXPECT_EQ(run.codes(pid), r.codes);
  }
}

TEST(player_process_end, a_second_terminate_asks_nothing_and_later_requests_fail_at_once) {
  stand_in_box_t run("pe_twice", "3 u32:20\n");
  process_ptr_t p = run.start();
  const DWORD pid = p->process_id();
  EXPECT_EQ(p->get_duration(), 20u);
  p->terminate();
  p->terminate();
  EXPECT_FALSE(p->pipe.valid());
  EXPECT_FALSE(p->process.valid());
  EXPECT_EQ(p->get_duration(), 20u);
  EXPECT_FALSE(p->is_video());
  EXPECT_FALSE(p->set_path(L"C:\\a.wav"));
  EXPECT_THROW(p->get_duration_async(), g_t::failed_t);
  EXPECT_THROW(p->update_async(), g_t::failed_t);
  EXPECT_EQ(run.codes(pid), (std::vector<uint32_t>{32, 3, 14}));
}

TEST(player_process_end, the_last_release_ends_the_child) {
  stand_in_box_t run("pe_release");
  process_t* p = new process_t(run.options());
  const DWORD pid = p->process_id();
  g_t::handle_t child = open_process(pid);
  p->keep_renderer = 1;
  p->add_ref();
  p->release();
  EXPECT_EQ(p->get_duration(), 0xFFFFFFFFu);  // still there: one reference is left
  EXPECT_FALSE(ended(child, 0));
  p->release();
  DWORD code = 0;
  ASSERT_TRUE(ended(child, 10000, &code));
  EXPECT_EQ(code, 14u);  // it ended on command 14
  const std::vector<std::string> log = run.log(pid);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "14 01000000");
}

TEST(player_process_end, a_child_the_system_does_not_end_is_given_up_after_the_patience) {
  // The stand-in waiting before it would connect, reached through a handle that may wait on it but not
  // end it, as a process stuck in the system is for a while.
  stand_in_box_t run("pe_stuck", "start hang\n");
  const std::wstring exe = run.program_dir() + g_t::player_exe_name;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(::CreateProcessW(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ::CloseHandle(pi.hThread);
  g_t::handle_t child(pi.hProcess);
  g_t::handle_t waits_only(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pi.dwProcessId));
  ASSERT_TRUE(waits_only.valid());

  const DWORD start = ::GetTickCount();
  EXPECT_FALSE(g_t::kill_child(waits_only.get(), 500));
  const DWORD took = ::GetTickCount() - start;
  EXPECT_GE(took, 500u);
  EXPECT_LT(took, 5000u);
  EXPECT_FALSE(ended(child, 0)) << "the child was ended after all";

  EXPECT_TRUE(g_t::kill_child(child.get(), 500));
  EXPECT_TRUE(ended(child, 0));
}

}  // namespace
