// An item with a picture and sound in the playback process: an uncompressed AVI generated from its
// documented layout, first with Wine's Enhanced Video Renderer (which finds the picture's size but, in
// Wine's 64-bit build, faults on the first frame it presents), then played to its end with the null
// video stand-in in its place, and with no window (or a handle that names none) to draw into; test
// thread.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/playback/avi_file.h"
#include "tests/playback/player_harness.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"

namespace {

using namespace playback_test;
using g_t::test::wait_until;

std::vector<uint8_t> test_avi() {
  avi_spec_t spec;
  spec.samples = tone(spec.rate, spec.channels, 2.0, 1000.0, 8192.0);
  return avi_file(spec);
}

TEST(player_video, wine_s_video_renderer_knows_the_picture_s_size_before_the_item_plays) {
  player_run_t run("pl_evr");
  video_window_t video;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.set_window(video.handle()));
  EXPECT_EQ(run.set_path(10000, run.file(L"picture.avi", test_avi())), 1u) << run.error_log();
  EXPECT_EQ(run.is_video(), 1u);
  const std::optional<g_t::player_graph_t> graph = run.get_ds_graph();
  ASSERT_TRUE(graph);
  const g_t::player_graph_filter_t* evr = find_filter(*graph, L"Enhanced Video Renderer");
  ASSERT_NE(evr, nullptr) << filter_list(*graph);
  ASSERT_EQ(evr->inputs.size(), 1u);
  EXPECT_NE(evr->inputs[0].peer, g_t::player_no_peer);
  // Before a frame has been presented there is no current image.
  EXPECT_EQ(run.repaint_video(), 0u);
}

TEST(player_video, without_a_window_or_with_a_handle_that_names_none_the_graph_is_built) {
  HWND closed = nullptr;
  {
    video_window_t video;
    closed = video.handle();
  }
  const HWND handles[] = {nullptr, closed, reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0001))};
  for (HWND handle : handles) {
    player_run_t run("pl_nowin");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.set_window(handle));
    EXPECT_EQ(run.set_path(10000, run.file(L"picture.avi", test_avi())), 1u) << run.error_log();
    EXPECT_EQ(run.get_duration(), 20u);
  }
}

TEST(player_video, an_avi_plays_its_sound_while_its_picture_is_resized_and_repainted) {
  player_run_t run("pl_avi");
  run.replace_video_renderer(L"null_video.dll");
  video_window_t video;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.set_window(video.handle()));
  EXPECT_EQ(run.set_audio_output(player_audio_output_t(test_sink_renderer)), 1u);
  EXPECT_EQ(run.set_path(10000, run.file(L"picture.avi", test_avi())), 1u) << run.error_log();
  EXPECT_EQ(run.init_graph(10000), 1u);
  EXPECT_EQ(run.is_video(), 1u);
  EXPECT_EQ(run.get_duration(), 20u);

  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  EXPECT_EQ(run.play(), 1u);
  ASSERT_TRUE(run.set_window_size(100, 80));
  EXPECT_TRUE(wait_until(10000, [&] { return run.get_position().value_or(0) >= 5; }));
  EXPECT_EQ(run.repaint_video(), 1u);
  EXPECT_TRUE(wait_until(15000, [&] { return run.get_state() == 0u; }));
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, 4096.0, 5000));
  const g_t::test::stereo_samples_t recorded = capture.stop();

  // The renderer drew into the main program's window: the whole client area first, then 100 x 80.
  const std::string log = g_t::test::read_file_bytes(run.box.dir() + L"null_video.log");
  std::printf("%s", log.c_str());
  EXPECT_NE(log.find("SetVideoWindow\r\nSetVideoPosition src dst 0 0 320 240\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("SetVideoPosition - dst 0 0 100 80\r\nRepaintVideo\r\nGetCurrentImage\r\n"), std::string::npos)
      << log;

  const auto span = g_t::test::tone_span(recorded, 0, 1000.0, g_t::test::capture_rate, 4096.0);
  ASSERT_TRUE(span.found) << "peak " << g_t::test::peak(recorded, 0);
  EXPECT_GT(double(span.end - span.first) / g_t::test::capture_rate, 1.8);
  EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, 0, 1000.0, g_t::test::capture_rate, span.first, span.end),
              8192.0, 8192.0 * 0.05);
}

}  // namespace
