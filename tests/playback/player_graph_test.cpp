// The playback process's graphs as the main program shapes them: filters named by the filter profile,
// an item sent as bytes, and a channel-divider output ahead of a DirectShow renderer; driven through
// the pipe, test thread.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/playback/player_harness.h"
#include "tests/playback/playback_test_support.h"
#include "tests/playback/test_profiles.h"
#include "tests/support/process.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"

namespace {

using namespace playback_test;
using g_t::test::wait_until;

// A filter counts as connected when at least one pin, input or output, has a peer. player_no_peer
// marks a free pin, so a filter with no pins at all gives false.
bool connected(const g_t::player_graph_filter_t& f) {
  for (const auto* pins : {&f.inputs, &f.outputs})
    for (const auto& p : *pins)
      if (p.peer != g_t::player_no_peer) return true;
  return false;
}

// The peer of the filter's only pin of that direction.
uint32_t only_peer(const std::vector<g_t::player_graph_pin_t>& pins) {
  // With none or several pins the result is player_no_peer - 1, which differs from the mark of a
  // lone free pin, so a wrong pin count is not mistaken for an unconnected pin.
  return pins.size() == 1 ? pins[0].peer : g_t::player_no_peer - 1;
}

// Needs a graph already made ready by init_graph. State 0 is polled for up to 15 s, and the
// position is compared with the duration only after that, when it should have reached the end.
void expect_plays_to_the_end(player_run_t& run) {
  EXPECT_EQ(run.play(), 1u);
  EXPECT_TRUE(wait_until(15000, [&] { return run.get_state() == 0u; }));
  EXPECT_EQ(run.get_position(), run.get_duration());
}

TEST(player_graph, filters_the_profile_names_join_under_their_names_and_unknown_names_are_ignored) {
  player_run_t run("pl_names");
  video_window_t video;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.set_window(video.handle()));
  // A video decompressor that Wine lists: it takes no part in a sound item's graph.
  ASSERT_TRUE(run.set_ds_filter({L"AVI Decompressor", L"no such filter"}));
  // Neither set_window nor set_ds_filter is answered, so this reply is the first sign that the
  // process got through them. The names go ahead of the path so that the graph built for the item
  // can take them in.
  EXPECT_EQ(run.set_path(10000, run.file(L"tone.wav", test_tone_wav(1.0))), 1u);
  const std::optional<g_t::player_graph_t> graph = run.get_ds_graph();
  ASSERT_TRUE(graph);
  // find_filter returns a pointer into *graph, so graph has to stay alive and unchanged while the
  // pointer is used.
  const g_t::player_graph_filter_t* named = find_filter(*graph, L"AVI Decompressor");
  ASSERT_NE(named, nullptr) << filter_list(*graph);
  EXPECT_FALSE(connected(*named));
  EXPECT_EQ(find_filter(*graph, L"no such filter"), nullptr) << filter_list(*graph);
  // Source, parser, pre-volume, default renderer, video renderer and the named filter.
  EXPECT_EQ(graph->size(), 6u) << filter_list(*graph);
}

TEST(player_graph, an_item_sent_as_bytes_plays_from_the_memory_source_with_the_graph_s_duration) {
  player_run_t run("pl_mem");
  video_window_t video;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.set_window(video.handle()));
  EXPECT_EQ(run.set_audio_output(player_audio_output_t(test_sink_renderer)), 1u);
  EXPECT_EQ(run.set_mem(10000, test_tone_wav(1.5)), 1u) << run.error_log();
  // Durations count tenths of a second: 1.5 s of tone gives 15.
  EXPECT_EQ(run.get_duration(), 15u);
  const std::optional<g_t::player_graph_t> graph = run.get_ds_graph();
  ASSERT_TRUE(graph);
  const g_t::player_graph_filter_t* source = find_filter(*graph, L"mem source filter");
  ASSERT_NE(source, nullptr) << filter_list(*graph);
  EXPECT_TRUE(connected(*source));
  EXPECT_EQ(run.init_graph(10000), 1u);
  expect_plays_to_the_end(run);
}

TEST(player_graph, a_channel_divider_output_plays_through_its_filter_into_the_profile_s_device) {
  player_run_t run("pl_chdiv");
  video_window_t video;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.set_window(video.handle()));
  player_audio_output_t output(L"two ways");
  output.kind = player_audio_output_t::ch_div_kind;
  output.params = unity_two_way(16, 1);
  // Two names are in play: the output's own, "two ways", becomes the divider filter's name, while
  // params.output names the renderer behind it. Both are looked up in the graph below.
  output.params.output = test_sink_renderer;
  EXPECT_EQ(run.set_audio_output(output), 1u);
  EXPECT_EQ(run.set_path(10000, run.file(L"tone.wav", test_tone_wav(2.0))), 1u);
  EXPECT_EQ(run.init_graph(10000), 1u);

  const std::optional<g_t::player_graph_t> graph = run.get_ds_graph();
  ASSERT_TRUE(graph);
  std::printf("graph: %s\n", filter_list(*graph).c_str());
  const g_t::player_graph_filter_t* divider = find_filter(*graph, L"two ways");
  const g_t::player_graph_filter_t* renderer = find_filter(*graph, test_sink_renderer);
  const g_t::player_graph_filter_t* pre = find_filter(*graph, L"pre volume and mute");
  ASSERT_TRUE(divider && renderer && pre) << filter_list(*graph);
  ASSERT_EQ(divider->inputs.size(), 1u);
  ASSERT_EQ(divider->outputs.size(), 1u);
  // Peers are pin ids, so these two checks fix the order: pre-volume output to divider input, and
  // divider output to renderer input.
  EXPECT_EQ(only_peer(renderer->inputs), divider->outputs[0].id);
  EXPECT_EQ(only_peer(pre->outputs), divider->inputs[0].id);

  // Recording starts before play so that the beginning of the tone is captured and its length can
  // be measured.
  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  EXPECT_EQ(run.play(), 1u);
  // Position 5 is half a second in, so the levels below are read while the tone is sounding.
  EXPECT_TRUE(wait_until(10000, [&] { return run.get_position().value_or(0) >= 5; }));
  // Full scale is 1.0: the quarter-scale tone in both channels of the played pair.
  const std::optional<std::array<double, 8>> levels = run.get_ch_div_levels();
  ASSERT_TRUE(levels);
  for (int c = 0; c < 2; ++c) {
    EXPECT_GT((*levels)[c], 0.2) << c;
    // 8192 / 32768 is 0.25; the extra 0.0001 leaves room for rounding.
    EXPECT_LE((*levels)[c], 0.2501) << c;
  }
  const std::optional<std::wstring> info = run.get_ch_div_info();
  ASSERT_TRUE(info);
  // rfind with start 0 can match at the beginning only, so this is a prefix test. The text is
  // expected to carry its terminator as a counted character, which the next check looks at.
  EXPECT_EQ(info->rfind(L"sampling rate: 48000[Hz]\r\n", 0), 0u) << std::string(info->begin(), info->end());
  EXPECT_EQ(info->back(), L'\0');

  // Command 8 answers what the crossover's set_params says, for this output's name only.
  struct update_t {
    const char* what;
    const wchar_t* name;
    uint32_t kind;
    uint32_t bits;
    uint32_t reply;
  };
  // The first two rows differ in bits alone, 16 against 24, and the change is refused with 0. The
  // third row has the same 24 bits under another name and gets 1, so the refusal depends on the
  // name as well.
  const update_t updates[] = {
      {"the same profile", L"two ways", player_audio_output_t::ch_div_kind, 16, 1},
      {"another output format", L"two ways", player_audio_output_t::ch_div_kind, 24, 0},
      {"another output's name", L"other", player_audio_output_t::ch_div_kind, 24, 1},
      {"a plain device", L"two ways", player_audio_output_t::plain_kind, 16, 1},
  };
  for (const update_t& u : updates) {
    player_audio_output_t next(u.name);
    next.kind = u.kind;
    next.params = unity_two_way(u.bits, 1);
    next.params.output = test_sink_renderer;
    EXPECT_EQ(run.update_audio_output(next), u.reply) << u.what;
  }

  EXPECT_TRUE(wait_until(15000, [&] { return run.get_state() == 0u; }));
  // The process reporting state 0 does not mean the sound has left the device, so the capture runs
  // until the tone has faded. The level 4096 is half the tone's amplitude of 8192.
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, 4096.0, 5000));
  const g_t::test::stereo_samples_t recorded = capture.stop();
  for (int channel = 0; channel < 2; ++channel) {
    const auto span = g_t::test::tone_span(recorded, channel, 1000.0, g_t::test::capture_rate, 4096.0);
    ASSERT_TRUE(span.found) << channel;
    // The item lasts 2.0 s; up to 0.2 s may be missing at the edges. The amplitude must then lie
    // within 5 % of 8192, about 7782 to 8602, so the path may not change the level.
    EXPECT_GT(double(span.end - span.first) / g_t::test::capture_rate, 1.8) << channel;
    EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, channel, 1000.0, g_t::test::capture_rate, span.first,
                                                 span.end),
                8192.0, 8192.0 * 0.05)
        << channel;
  }
}

}  // namespace
