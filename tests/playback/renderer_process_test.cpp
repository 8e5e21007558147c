// The real renderer process under Wine, driven through its window and channels as playback processes
// drive it: its names and channel ids, its ends, its device clock, the answers of its commands with and
// without the channel divider, and blocks that break the rules. Test thread.
#include <gtest/gtest.h>

#include <memory>

#include "dsp/object/ch_div_inner.h"
#include "tests/playback/playback_test_support.h"
#include "tests/playback/renderer_harness.h"
#include "tests/playback/test_profiles.h"
#include "tests/support/process.h"

namespace {

using namespace playback_test;
using g_t::test::wait_until;

constexpr DWORD end_wait_ms = 10000;
constexpr uint32_t rate = 48000;

int stereo_sink() { return g_t::endpoint_index(L"velkin_stereo"); }

std::wstring window_title(HWND w) {
  wchar_t text[512] = {};
  ::GetWindowTextW(w, text, 512);
  return text;
}

player_audio_output_t divider_output(const ch_div_params_t& params) {
  player_audio_output_t output(L"profile");
  output.kind = player_audio_output_t::ch_div_kind;
  output.params = params;
  return output;
}

TEST(renderer_process, a_claimed_renderer_is_keyed_to_its_window_and_keeps_its_first_mode) {
  com_scope_t com;
  renderer_process_t p("rnames");
  ASSERT_TRUE(p.start());  // found by its free title
  renderer_link_t first(p.app_name(), p.window());
  first.claim(0x1234abcu);
  EXPECT_EQ(window_title(p.window()), std::wstring(p.app_name()) + L"_wasapi_renderer_0x1234abc");
  g_t::handle_t mutex(::OpenMutexW(SYNCHRONIZE, FALSE, (std::wstring(p.app_name()) + L"_wasapi_renderer_0x1234abc_mt").c_str()));
  EXPECT_TRUE(mutex.valid());

  ASSERT_TRUE(first.open(stereo_sink(), true));
  EXPECT_EQ(first.id(), 1);
  renderer_link_t second(p.app_name(), p.window());
  ASSERT_TRUE(second.open(stereo_sink(), false));  // asks for exclusive mode
  EXPECT_EQ(second.id(), 2);
  EXPECT_EQ(second.ask_u32(g_t::renderer_cmd_is_shared), 1u);
  EXPECT_EQ(second.ask_u32(g_t::renderer_cmd_is_shared_volume), 1u);
  EXPECT_EQ(p.error_log(), "");
}

TEST(renderer_process, it_ends_on_its_exit_message_with_its_last_channel_and_with_the_main_program) {
  com_scope_t com;
  {
    SCOPED_TRACE("the exit message ends it at once, whatever is playing");
    renderer_process_t p("rexit");
    ASSERT_TRUE(p.start());
    renderer_link_t link(p.app_name(), p.window());
    ASSERT_TRUE(link.open(stereo_sink(), true));
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(p.window(), g_t::renderer_msg_exit, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    DWORD code = 99;
    EXPECT_TRUE(p.ended(end_wait_ms, &code));
    EXPECT_EQ(code, 0u);
  }
  {
    SCOPED_TRACE("a channel whose pipes break is reaped; the last one ends the process");
    renderer_process_t p("rreap");
    ASSERT_TRUE(p.start());
    renderer_link_t a(p.app_name(), p.window()), b(p.app_name(), p.window());
    ASSERT_TRUE(a.open(stereo_sink(), true));
    ASSERT_TRUE(b.open(stereo_sink(), true));
    b.close();
    ::Sleep(1500);  // three rounds of the reaper
    EXPECT_FALSE(p.ended(0));
    EXPECT_EQ(a.ask_u32(g_t::renderer_cmd_is_shared), 1u);
    a.close();
    DWORD code = 99;
    EXPECT_TRUE(p.ended(end_wait_ms, &code));
    EXPECT_EQ(code, 0u);
  }
  {
    SCOPED_TRACE("before its first channel connects it stays");
    renderer_process_t p("rstay");
    ASSERT_TRUE(p.start());
    EXPECT_EQ(::SendMessageW(p.window(), g_t::renderer_msg_open, stereo_sink(), 1), 1);
    ::Sleep(1500);
    EXPECT_FALSE(p.ended(0));
  }
  {
    SCOPED_TRACE("without the main program it ends");
    renderer_process_t p("rorphan");
    ASSERT_TRUE(p.start());
    renderer_link_t link(p.app_name(), p.window());
    ASSERT_TRUE(link.open(stereo_sink(), true));
    p.end_main_program();
    DWORD code = 99;
    EXPECT_TRUE(p.ended(end_wait_ms, &code));
    EXPECT_EQ(code, 0u);
  }
}

TEST(renderer_process, the_device_clock_stands_before_a_format_and_runs_on_while_stopped) {
  com_scope_t com;
  renderer_process_t p("rclock");
  ASSERT_TRUE(p.start());
  renderer_link_t link(p.app_name(), p.window());
  ASSERT_TRUE(link.open(stereo_sink(), true));
  EXPECT_EQ(link.device_time(), 0);
  ::Sleep(300);
  EXPECT_EQ(link.device_time(), 0);

  ASSERT_EQ(link.set_format(g_t::as_format(pcm_format(2, rate, 16))), 1u);
  ASSERT_EQ(link.ask_u32(g_t::renderer_cmd_stop), 1u);
  ::Sleep(200);  // a pass begun before the stop may still write
  const int64_t before = *link.device_time();
  const DWORD start = ::GetTickCount();
  ::Sleep(600);
  const int64_t after = *link.device_time();
  const int64_t elapsed = int64_t(::GetTickCount() - start) * 10000;
  // While stopped it advances in whole steps of 100 ms, one per 100 ms slept.
  EXPECT_GT(after, before);
  EXPECT_EQ((after - before) % 1000000, 0);
  EXPECT_LE(after - before, elapsed + 1000000);
}

TEST(renderer_process, commands_answer_from_the_renderer_state_without_a_divider) {
  com_scope_t com;
  renderer_process_t p("rcmds");
  ASSERT_TRUE(p.start());
  renderer_link_t a(p.app_name(), p.window()), b(p.app_name(), p.window());
  ASSERT_TRUE(a.open(stereo_sink(), true));

  EXPECT_EQ(a.ch_div_info(), std::wstring(1, L'\0'));  // u32 1 and one NUL
  EXPECT_EQ(a.levels(), (std::array<double, 8>{}));
  EXPECT_EQ(a.format(), std::vector<uint8_t>{});  // no format yet: u32 0 alone
  EXPECT_EQ(a.ask_f32(g_t::renderer_cmd_get_volume), 1.0f);
  EXPECT_EQ(a.ask_u32(g_t::renderer_cmd_get_mute), 0u);  // shared mode has no endpoint mute

  const g_t::wave_format_t pcm16 = pcm_format(2, rate, 16);
  ASSERT_EQ(a.set_format(g_t::as_format(pcm16)), 1u);
  EXPECT_EQ(a.format(), pcm16);
  // With a second player the stream's format stays: the second one's is taken and ignored, the first one
  // may only repeat its own. Stopped, the renderer hands nothing over, so the first (and drained) player
  // stays the first.
  ASSERT_EQ(a.ask_u32(g_t::renderer_cmd_stop), 1u);
  ASSERT_TRUE(b.open(stereo_sink(), true));
  EXPECT_EQ(b.set_format(g_t::as_format(pcm_format(2, 44100, 16))), 1u);
  EXPECT_EQ(a.set_format(g_t::as_format(pcm_format(2, 44100, 16))), 0u);
  EXPECT_EQ(a.set_format(g_t::as_format(pcm16)), 1u);
  EXPECT_EQ(a.format(), pcm16);

  struct set_case_t {
    uint32_t set, get;
    double value;
  } gains[] = {{g_t::renderer_cmd_set_pre_volume, g_t::renderer_cmd_get_pre_volume, 0.5},
               {g_t::renderer_cmd_set_soft_gain, g_t::renderer_cmd_get_soft_gain, 0.25}};
  for (const set_case_t& c : gains) {
    EXPECT_EQ(a.set_f64(c.set, c.value), 1u);
    EXPECT_EQ(b.ask_f64(c.get), c.value);  // one renderer state for every channel
  }
  EXPECT_EQ(a.set_f32(g_t::renderer_cmd_set_volume, 0.5f), 1u);
  EXPECT_FLOAT_EQ(*a.ask_f32(g_t::renderer_cmd_get_volume), 0.5f);

  // Codes without a command carry nothing; commands 25, 26 and 28 have no reply: the channels stay in step.
  for (uint32_t code : {0u, 3u, 4u, 30u, 1000u}) EXPECT_TRUE(a.send(player_request_t(code)));
  int64_t base = 123456789;
  EXPECT_TRUE(b.send(player_request_t(g_t::renderer_cmd_set_base_time).bytes(&base, sizeof base)));
  EXPECT_TRUE(a.send(player_request_t(g_t::renderer_cmd_set_start_time).bytes(&base, sizeof base)));
  EXPECT_TRUE(a.send(player_request_t(g_t::renderer_cmd_set_running).u32(1)));
  EXPECT_EQ(a.ask_u32(g_t::renderer_cmd_is_shared), 1u);
  EXPECT_EQ(b.ask_u32(g_t::renderer_cmd_is_shared), 1u);
}

TEST(renderer_process, a_divider_output_answers_with_the_dsp_info_levels_profile_and_input_format) {
  com_scope_t com;
  renderer_process_t p("rdsp");
  ASSERT_TRUE(p.start());
  renderer_link_t link(p.app_name(), p.window());
  ASSERT_TRUE(link.open(stereo_sink(), true));
  const ch_div_params_t profile = unity_two_way(16, 1);
  ASSERT_EQ(link.set_audio_output(g_t::renderer_cmd_set_audio_output, divider_output(profile)), 1u);
  const g_t::wave_format_t pcm16 = pcm_format(2, rate, 16);
  ASSERT_EQ(link.set_format(g_t::as_format(pcm16)), 1u);
  EXPECT_EQ(link.format(), pcm16);  // the DSP's input format

  // The same text a DSP object of that profile and input gives.
  g_t::ch_div_inner_t reference;
  reference.set_params(profile);
  reference.update_formats();
  reference.set_in_format(g_t::as_format(pcm16));
  const std::wstring text = reference.get_info();
  EXPECT_EQ(link.ch_div_info(), text + L'\0');

  link.start_time = *link.device_time() + 20000000;  // 2 s: in time on a loaded machine
  for (uint32_t i = 0; i < 50; ++i)
    ASSERT_EQ(link.push(sine16(rate, 1000, 0.25, i * 480, 480), frame_time(i * 480, rate),
                        frame_time((i + 1) * 480, rate)),
              1u);
  std::array<double, 8> levels{};
  EXPECT_TRUE(wait_until(10000, [&] {
    levels = link.levels().value_or(levels);
    return levels[0] > 0.2;
  }));
  // The DSP meters every 16th frame: a 1 kHz peak is caught at 60 degrees or closer.
  for (int c = 0; c < 2; ++c) {
    EXPECT_GE(levels[c], 0.25 * 0.86) << c;
    EXPECT_LE(levels[c], 0.25 * 1.01) << c;
  }

  struct case_t {
    const char* name;
    player_audio_output_t output;
    uint32_t answer;
  } cases[] = {
      {"the same output format", divider_output(unity_two_way(16, 1)), 1},
      {"another sample width", divider_output(unity_two_way(24, 1)), 0},
      {"a plain device", player_audio_output_t(L"Wasapi: velkin_stereo"), 0},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(link.set_audio_output(g_t::renderer_cmd_update_ch_div_params, c.output), c.answer) << c.name;
  // A second divider output keeps the DSP it has.
  EXPECT_EQ(link.set_audio_output(g_t::renderer_cmd_set_audio_output, divider_output(profile)), 1u);
}

// Request bytes of command 5 with a 4-byte sample and the given media-type part.
player_request_t push_with(uint32_t m, const std::vector<uint8_t>& record, const std::vector<uint8_t>& format_part) {
  player_request_t r(g_t::renderer_cmd_push_sample);
  r.block({1, 2, 3, 4}).u32(m).bytes(record.data(), record.size()).bytes(format_part.data(), format_part.size());
  const int64_t times[2] = {0, 100000};
  return r.bytes(times, sizeof times);
}

std::vector<uint8_t> wave_record() {
  g_t::wire_media_type_t t;
  t.majortype = g_t::wire_mediatype_audio;
  t.formattype = g_t::wire_format_wave_format_ex;
  uint8_t raw[g_t::wire_media_type_bytes];
  g_t::write_wire_media_type(t, raw);
  return std::vector<uint8_t>(raw, raw + sizeof raw);
}

// u32 byte count, the bytes.
std::vector<uint8_t> counted(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  put_le(out, static_cast<uint32_t>(bytes.size()), 4);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

TEST(renderer_process, a_block_that_breaks_the_rules_ends_its_channel_and_the_others_play_on) {
  com_scope_t com;
  renderer_process_t p("rbounds");
  ASSERT_TRUE(p.start());
  renderer_link_t keeper(p.app_name(), p.window());
  ASSERT_TRUE(keeper.open(stereo_sink(), true));
  g_t::wave_format_t ext = pcm_format(2, rate, 32, 24, true);  // cbSize 22
  const std::vector<uint8_t> plain18(ext.begin(), ext.begin() + 18);  // claims 22 more bytes it lacks
  struct case_t {
    const char* name;
    player_request_t request;
  } cases[] = {
      {"a media-type record of 50 bytes", push_with(50, std::vector<uint8_t>(50), {})},
      {"a wave format block of 10 bytes", push_with(72, wave_record(), counted(std::vector<uint8_t>(10)))},
      {"a wave format block shorter than its cbSize", push_with(72, wave_record(), counted(plain18))},
      {"a sample beyond any packet", player_request_t(g_t::renderer_cmd_push_sample).u32(0x7FFFFFFF)},
      {"a format of 10 bytes", player_request_t(g_t::renderer_cmd_set_format).u32(10).bytes(ext.data(), 10)},
      {"a format shorter than its cbSize", player_request_t(g_t::renderer_cmd_set_format).u32(18).bytes(ext.data(), 18)},
      {"an output record beyond any profile", player_request_t(g_t::renderer_cmd_set_audio_output).u32(0x7FFFFFFF)},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    renderer_link_t broken(p.app_name(), p.window());
    ASSERT_TRUE(broken.open(stereo_sink(), true));
    EXPECT_EQ(broken.ask_raw(c.request), std::nullopt);  // no reply: the pipe breaks
    EXPECT_EQ(keeper.ask_u32(g_t::renderer_cmd_is_shared), 1u);
  }
  EXPECT_FALSE(p.ended(0));
  // Well-formed ones are taken, with a wave format block or without.
  EXPECT_EQ(keeper.ask_raw(push_with(72, wave_record(), counted(ext))), 1u);
  EXPECT_EQ(keeper.ask_raw(push_with(0, {}, {})), 1u);
  EXPECT_EQ(p.error_log(), "");
}

}  // namespace
