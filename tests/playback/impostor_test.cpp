// Programs that make a pipe name before its rightful server: the real playback process answers only the
// program that started it, and the real renderer process opens a channel only from the player that asked
// for it and serves its pipes, playing on for its other channels. The impostor is the squatter stand-in.
// Test thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/clients/player_protocol.h"
#include "tests/playback/player_harness.h"
#include "tests/playback/playback_test_support.h"
#include "tests/playback/renderer_harness.h"
#include "tests/support/process.h"

namespace {

using namespace playback_test;

constexpr DWORD squatter_no_reply = 10, squatter_replied = 11;

// The squatter stand-in holding `pipes`, ready to send `request` (hexadecimal bytes) and read a reply of
// `reply_bytes`.
class squatter_t {
 public:
  squatter_t(const std::wstring& label, const std::wstring& request, size_t reply_bytes,
             const std::vector<std::wstring>& pipes)
      : event_name_(label + L"_squatting"), held_(::CreateEventW(nullptr, TRUE, FALSE, event_name_.c_str())) {
    const std::wstring exe = g_t::get_module_dir() + L"pipe_squatter.exe";
    std::wstring cmd = L"\"" + exe + L"\" " + event_name_ + L" " + request + L" " + std::to_wstring(reply_bytes);
    for (const std::wstring& p : pipes) cmd += L" \"" + p + L"\"";
    started_ = process_.start(exe, cmd);
  }
  // Whether it holds every pipe.
  bool holds() const { return started_ && ::WaitForSingleObject(held_.get(), 10000) == WAIT_OBJECT_0; }
  // Its exit code: squatter_no_reply, squatter_replied, or another of the stand-in's codes.
  DWORD outcome() const {
    DWORD code = 99;
    return process_.wait(40000, &code) ? code : 99;
  }

 private:
  std::wstring event_name_;
  g_t::handle_t held_;
  g_t::test::process_t process_;
  bool started_ = false;
};

// Request bytes as the squatter takes them: each u32 in little-endian hexadecimal.
std::wstring hex_u32s(std::initializer_list<uint32_t> values) {
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out += {digits[(v >> (8 * i + 4)) & 15], digits[(v >> (8 * i)) & 15]};
  return out;
}

TEST(impostor, the_playback_program_answers_only_the_program_that_started_it) {
  player_run_t run("imp_player");
  // Command 32 (its time-out), then command 4: a playback process that serves it answers the state.
  squatter_t squatter(run.box.app_name(), hex_u32s({g_t::player_cmd_set_timeout, 10000, g_t::player_cmd_get_state}),
                      4, {L"\\\\.\\pipe\\" + run.box.app_name() + g_t::player_pipe_suffix});
  ASSERT_TRUE(squatter.holds());
  ASSERT_TRUE(run.start(true, true, false));
  EXPECT_EQ(squatter.outcome(), squatter_no_reply);
  DWORD code = 99;
  EXPECT_TRUE(run.ended(10000, &code)) << "it ends as after a failed open";
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(run.error_log(), "");
}

TEST(impostor, the_renderer_opens_a_channel_only_from_the_player_serving_its_pipes_and_plays_on) {
  com_scope_t com;
  renderer_process_t renderer("imp_renderer");
  ASSERT_TRUE(renderer.start());
  renderer_link_t keeper(renderer.app_name(), renderer.window());
  ASSERT_TRUE(keeper.open(g_t::endpoint_index(L"velkin_stereo"), true));
  const std::vector<uint8_t> silence(4 * 480, 0);
  ASSERT_EQ(keeper.push(silence, 0, 100000), 1u);

  struct case_t {
    const char* what;
    bool squat;  // another program makes the channel's four pipes first; else nobody makes them
  } cases[] = {{"another program made the four pipes first", true}, {"the pipes do not exist", false}};
  int64_t pushed_to = 100000;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t id = static_cast<int32_t>(::SendMessageW(renderer.window(), g_t::renderer_msg_open, 0, 1));
    ASSERT_NE(id, 0);
    std::vector<std::wstring> names;
    for (const wchar_t* kind : {g_t::renderer_pipe_d, g_t::renderer_pipe_u, g_t::renderer_pipe_d_gt, g_t::renderer_pipe_u_gt})
      names.push_back(g_t::renderer_pipe_name(renderer.app_name(), kind, id));
    std::unique_ptr<squatter_t> squatter;
    if (c.squat) {
      squatter = std::make_unique<squatter_t>(std::wstring(renderer.app_name()) + std::to_wstring(id),
                                              hex_u32s({g_t::renderer_cmd_is_shared}), 4, names);
      ASSERT_TRUE(squatter->holds());
    }
    // Asked for by this test as a player that serves no pipe of the channel.
    EXPECT_EQ(::SendMessageW(renderer.window(), g_t::renderer_msg_connect, static_cast<WPARAM>(id),
                             static_cast<LPARAM>(::GetCurrentProcessId())),
              0);
    if (squatter) {
      EXPECT_EQ(squatter->outcome(), squatter_no_reply) << "the renderer answered the squatter";
    }
    EXPECT_FALSE(renderer.ended(0));
    EXPECT_EQ(keeper.ask_u32(g_t::renderer_cmd_is_shared), 1u);
    EXPECT_EQ(keeper.push(silence, pushed_to, pushed_to + 100000), 1u);
    pushed_to += 100000;
  }
  EXPECT_EQ(renderer.error_log(), "");
}

}  // namespace
