// How the playback process ends, driven by a test that plays the main program: the main program going,
// a broken pipe, a late command, requests out of step with the protocol, and the requests that must
// not end it; a crash and a failed check; test thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <regex>

#include "tests/playback/player_harness.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"

namespace {

using namespace playback_test;

constexpr DWORD generous_ms = 5000;  // every end below comes well within this; the watchdog's default is 10 s

TEST(player_end, ends_with_code_0_when_the_main_program_goes_the_pipe_breaks_or_a_request_cannot_be_served) {
  struct case_t {
    const char* what;
    std::optional<player_request_t> request;  // sent after a long time-out (32 with 60 s) unless said
    bool short_timeout = false;                // 32 with 500 ms instead
    bool close_pipe = false;                   // then the test's end of the pipe closes
    bool main_program_goes = false;            // then window and mutex go
    std::optional<uint32_t> reply;             // what comes back before the end
  };
  const case_t cases[] = {
      {"window and mutex gone", std::nullopt, false, false, true},
      {"pipe closed", std::nullopt, false, true},
      {"a command cut short under a 500 ms time-out, carrying 60 s itself",
       player_request_t(g_t::player_cmd_set_path).u32(60000).u32(10).u32(0x00610061), true},
      {"a path cut short by the pipe's end", player_request_t(g_t::player_cmd_set_path).u32(60000).u32(10).u32(0x00610061),
       false, true},
      {"a path longer than any", player_request_t(g_t::player_cmd_set_path).u32(60000).u32(0x7FFFFFFF)},
      {"more filter names than any profile", player_request_t(g_t::player_cmd_set_ds_filter).u32(0x10000000)},
      {"a filter name longer than any", player_request_t(g_t::player_cmd_set_ds_filter).u32(1).u32(0x10000000)},
      {"an item of more than 0x7FFFFFFF bytes", player_request_t(g_t::player_cmd_set_mem).u32(60000).u32(0x80000000),
       false, false, false, 0u},
  };
  for (const case_t& c : cases) {
    player_run_t run("pl_end");
    ASSERT_TRUE(run.start()) << c.what;
    ASSERT_TRUE(run.set_timeout(c.short_timeout ? 500 : 60000)) << c.what;
    if (c.request) {
      ASSERT_TRUE(run.send(*c.request)) << c.what;
    }
    const DWORD since = ::GetTickCount();
    if (c.close_pipe) run.close_pipe();
    if (c.main_program_goes) {
      run.close_app_window();
      run.release_app_mutex();
    }
    if (!c.close_pipe) {
      EXPECT_EQ(run.read_u32(), c.reply) << c.what;
    }
    DWORD code = 99;
    EXPECT_TRUE(run.ended(generous_ms, &code)) << c.what;
    EXPECT_EQ(code, 0u) << c.what;
    std::printf("%s: ended %lu ms later\n", c.what, ::GetTickCount() - since);
    EXPECT_EQ(run.error_log(), "") << c.what;
  }
}

// A peer out of step can send any count; only the bytes that really come may take memory.
TEST(player_end, an_item_claimed_at_2_gb_with_a_megabyte_behind_it_holds_little_and_ends_with_the_pipe) {
  player_run_t run("pl_claim");
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.send(player_request_t(g_t::player_cmd_set_mem).u32(60000).u32(0x7FFFFFFF)));
  const std::vector<uint8_t> megabyte(1 << 20, 0x5A);
  ASSERT_TRUE(run.write(megabyte.data(), megabyte.size()));
  // Filling the claimed room takes well under this; the process waits for the rest meanwhile.
  constexpr size_t bound = 200u << 20;
  for (int i = 0; i < 30 && run.peak_memory() <= bound; ++i) ::Sleep(100);
  std::printf("peak working set %zu KB\n", run.peak_memory() >> 10);
  EXPECT_GT(run.peak_memory(), 0u);
  EXPECT_LE(run.peak_memory(), bound);
  EXPECT_FALSE(run.ended(0));
  run.close_pipe();
  DWORD code = 99;
  EXPECT_TRUE(run.ended(generous_ms, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(run.error_log(), "");
}

TEST(player_end, runs_on_while_the_main_program_s_mutex_remains_without_its_window) {
  player_run_t run("pl_mutex");
  ASSERT_TRUE(run.start());
  run.close_app_window();
  ::Sleep(2500);  // two probes of the liveness thread
  EXPECT_EQ(run.get_duration(), g_t::player_no_position);
  EXPECT_FALSE(run.ended(0));
}

TEST(player_end, unknown_codes_and_a_reopen_are_answered_as_the_protocol_says_and_the_next_command_is_served) {
  player_run_t run("pl_codes");
  ASSERT_TRUE(run.start());
  for (uint32_t code : {33u, 1000u, 0xFFFFFFFFu}) ASSERT_TRUE(run.send(player_request_t(code)));
  // The first reply after them is this one's: before a graph, no duration.
  EXPECT_EQ(run.get_duration(), g_t::player_no_position);
  EXPECT_EQ(run.reopen(5000, L"C:\\no\\such\\item.wav"), 0u);
  EXPECT_EQ(run.get_position(), g_t::player_no_position);
  EXPECT_FALSE(run.ended(0));
}

TEST(player_end, a_failed_check_appends_the_short_record_and_aborts_without_a_window) {
  player_run_t run("pl_fatal");
  // The process cannot create a video renderer: the class names a DLL that is not there.
  run.replace_video_renderer(L"missing_video_renderer.dll");
  video_window_t video;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.set_window(video.handle()));
  EXPECT_EQ(run.set_path(10000, run.file(L"tone.wav", test_tone_wav(0.5))), std::nullopt);
  DWORD code = 0;
  ASSERT_TRUE(run.ended(30000, &code));
  EXPECT_EQ(code, 3u);  // the runtime's abort
  EXPECT_EQ(g_t::test::wait_for_window(L"trace_abort", nullptr, 0, run.process_id()), nullptr);
  const std::string record = run.error_log();
  EXPECT_TRUE(std::regex_match(
      record, std::regex("\\d+/\\d+/\\d+ \\d+:\\d+:\\d+\r\n"
                         "void g_t::session_t::add_video_renderer\\(HWND\\):\r\n"
                         "SUCCEEDED \\( ::CoCreateInstance \\( CLSID_EnhancedVideoRenderer, NULL, "
                         "CLSCTX_INPROC_SERVER, IID_IBaseFilter, \\(void \\*\\*\\)&evr \\) \\)\r\n\r\n")))
      << record;
}

TEST(player_end, a_crash_under_the_process_s_crash_handling_ends_it_quietly) {
  g_t::test::sandbox_t box("pl_crash");
  box.make_user_dir();
  g_t::test::process_t probe;
  ASSERT_TRUE(probe.start(box.install(L"player_probe.exe")));
  DWORD code = 0;
  ASSERT_TRUE(probe.wait(30000, &code));
  EXPECT_EQ(code, 0xC0000005u);
  EXPECT_EQ(g_t::test::read_file_bytes(box.user_dir() + L"error.log"), "");
}

}  // namespace
