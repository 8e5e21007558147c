// The playback process on its main road, driven through its pipe as the main program drives it: a
// WAV through a DirectSound renderer into the session's null sink, with seeking, pausing, pre-volume,
// the graph's description and the end of the item; test thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/playback/player_harness.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"

namespace {

using namespace playback_test;
using g_t::test::wait_until;

// Every connected pin names a peer that names it back; every other pin has no peer.
void expect_peers_agree(const g_t::player_graph_t& graph) {
  std::map<uint32_t, uint32_t> peer_of;
  for (const auto& f : graph) {
    for (const auto* pins : {&f.inputs, &f.outputs})
      for (const auto& p : *pins) peer_of[p.id] = p.peer;
  }
  for (const auto& [id, peer] : peer_of) {
    if (peer == g_t::player_no_peer) continue;
    ASSERT_TRUE(peer_of.count(peer)) << "pin " << id << " names " << peer;
    EXPECT_EQ(peer_of[peer], id) << "pin " << id << " and its peer " << peer;
  }
}

TEST(player_main_road, a_wav_plays_through_a_directsound_renderer_seeks_pauses_and_ends) {
  player_run_t run("pl_road");
  video_window_t video;
  ASSERT_TRUE(run.start());
  const std::wstring wav = run.file(L"tone.wav", test_tone_wav(2.0));

  ASSERT_TRUE(run.set_window(video.handle()));
  ASSERT_TRUE(run.set_ds_filter({}));
  EXPECT_EQ(run.set_audio_output(player_audio_output_t(test_sink_renderer)), 1u);
  EXPECT_EQ(run.set_path(10000, wav), 1u);
  EXPECT_EQ(run.init_graph(10000), 1u);

  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  EXPECT_EQ(run.play(), 1u);
  EXPECT_EQ(run.get_duration(), 20u);
  // Half a second at full level, then a seek to 1 s.
  EXPECT_TRUE(wait_until(10000, [&] { return run.get_position().value_or(0) >= 5; }));
  ASSERT_TRUE(run.set_position(10));
  EXPECT_GE(run.get_position().value_or(0), 10u);
  ASSERT_TRUE(run.pause());
  EXPECT_EQ(run.get_state(), 1u);
  ASSERT_TRUE(run.set_pre_volume(500));
  EXPECT_EQ(run.get_pre_volume(), 500);

  const std::optional<g_t::player_graph_t> graph = run.get_ds_graph();
  ASSERT_TRUE(graph);
  std::printf("graph: %s\n", filter_list(*graph).c_str());
  expect_peers_agree(*graph);
  const g_t::player_graph_filter_t* evr = find_filter(*graph, L"Enhanced Video Renderer");
  ASSERT_NE(evr, nullptr) << filter_list(*graph);
  ASSERT_FALSE(evr->inputs.empty());
  for (const auto& pin : evr->inputs) EXPECT_EQ(pin.peer, g_t::player_no_peer);
  const g_t::player_graph_filter_t* renderer = find_filter(*graph, test_sink_renderer);
  ASSERT_NE(renderer, nullptr) << filter_list(*graph);
  ASSERT_EQ(renderer->inputs.size(), 1u);
  EXPECT_NE(renderer->inputs[0].peer, g_t::player_no_peer);
  EXPECT_NE(find_filter(*graph, L"pre volume and mute"), nullptr) << filter_list(*graph);

  // The second second at half level, to the end.
  EXPECT_EQ(run.play(), 1u);
  EXPECT_TRUE(wait_until(15000, [&] { return run.get_state() == 0u; }));
  EXPECT_EQ(run.get_position(), run.get_duration());
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, 2048.0, 5000));
  const g_t::test::stereo_samples_t recorded = capture.stop();

  EXPECT_EQ(run.get_source_streams().value_or(std::vector<g_t::player_source_stream_t>(1)).size(), 0u);
  EXPECT_EQ(run.get_ch_div_levels(), (std::array<double, 8>{}));
  EXPECT_EQ(run.get_ch_div_info(), std::wstring(1, L'\0'));
  ASSERT_TRUE(run.terminate(0));
  DWORD code = 99;
  EXPECT_TRUE(run.ended(10000, &code));
  EXPECT_EQ(code, 0u);

  // The full level stretches from the first second's sound to what the renderer held through the pause (its
  // packets were made before the pre-volume changed); the pause between them is silence as long as the
  // commands above took, so only the windows that sound are judged.
  const int rate = g_t::test::capture_rate;
  const double sounding = 2048.0;
  const auto full = g_t::test::tone_span(recorded, 0, 1000.0, rate, 6000.0);
  const auto any = g_t::test::tone_span(recorded, 0, 1000.0, rate, sounding);
  ASSERT_TRUE(full.found) << "peak " << g_t::test::peak(recorded, 0);
  ASSERT_TRUE(any.found);
  EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, 0, 1000.0, rate, full.first, full.end, sounding), 8192.0,
              8192.0 * 0.1);
  EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, 0, 1000.0, rate, any.end - rate / 4, any.end), 4096.0,
              4096.0 * 0.1);
}

}  // namespace
