// Real Wine graphs that play into the session's null sink: an item's bytes through the memory source,
// Wine's parser and the pre-volume filter into the DirectSound renderer; test thread.
#include <gtest/gtest.h>

#include <cstdio>

#include "playback/player/filters/mem_source_filter.h"
#include "playback/player/filters/pre_volume_and_mute.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"

namespace {

using namespace playback_test;
using g_t::com_ptr_t;

TEST(memory_source_graph, a_wavs_bytes_play_through_the_parser_and_the_pre_volume_into_directsound) {
  com_scope_t com;
  com_ptr_t<IGraphBuilder> graph;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                              graph.put_void()));
  com_ptr_t<kestrovan::MemSourceFilter> source = kestrovan::MemSourceFilter::create(test_tone_wav(2.0));
  com_ptr_t<g_t::pre_volume_and_mute_t> pre = g_t::pre_volume_and_mute_t::create();
  ASSERT_HRESULT_SUCCEEDED(graph->AddFilter(source.get(), L"mem source filter"));
  ASSERT_HRESULT_SUCCEEDED(graph->AddFilter(pre.get(), L"pre volume and mute"));
  ASSERT_HRESULT_SUCCEEDED(graph->Render(first_pin(source.get(), PINDIR_OUTPUT).get()));
  const std::string names = joined(filter_names(graph.get()));
  std::printf("filters of the graph: %s\n", names.c_str());
  // The parser's PCM passes through the pre-volume filter, which was in the graph already.
  EXPECT_TRUE(is_connected(first_pin(pre.get(), PINDIR_INPUT).get())) << names;
  EXPECT_TRUE(is_connected(first_pin(pre.get(), PINDIR_OUTPUT).get())) << names;

  // The renderer learns the duration through the pre-volume filter's output pin.
  com_ptr_t<IMediaSeeking> seeking;
  ASSERT_HRESULT_SUCCEEDED(graph->QueryInterface(IID_IMediaSeeking, seeking.put_void()));
  LONGLONG duration = 0;
  EXPECT_HRESULT_SUCCEEDED(seeking->GetDuration(&duration));
  EXPECT_EQ(duration, 20'000'000) << names;

  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  EXPECT_EQ(run_until_complete(graph.get(), 10000), EC_COMPLETE) << names;
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, 4096.0, 5000));
  stop_graph(graph.get());
  const g_t::test::stereo_samples_t recorded = capture.stop();
  ASSERT_FALSE(recorded.empty());
  for (int channel = 0; channel < 2; ++channel) {
    const auto span = g_t::test::tone_span(recorded, channel, 1000.0, 48000, 4096.0);
    ASSERT_TRUE(span.found) << "channel " << channel << ", peak " << g_t::test::peak(recorded, channel);
    const double seconds = double(span.end - span.first) / 48000;
    EXPECT_GT(seconds, 1.8) << channel;
    EXPECT_LT(seconds, 2.1) << channel;
    EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, channel, 1000.0, 48000, span.first, span.end),
                8192.0, 8192.0 * 0.05)
        << channel;
  }
}

}  // namespace
