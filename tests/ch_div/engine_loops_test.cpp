// The audio engine's streaming loops one pass at a time: each opens Wine's real endpoints of the session's
// sinks, then puts a stand-in stream (tests/ch_div/fake_devices.h) in place of the opened one, queues
// packets the DSP has already processed and looks at what a pass writes. Also the engine's volume
// operations on the real streams.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ch_div/engine/ch_div.h"
#include "ch_div/engine/output_volume.h"
#include "ch_div/settings/config_params.h"
#include "tests/ch_div/fake_devices.h"

namespace {

using g_t::ch_div_t;
using g_t::com_ptr_t;

constexpr wchar_t monitor_input[] = L"Line in: Monitor of velkin_stereo";
constexpr uint32_t channels = 8;
// 125 ms at 48 kHz: 6000 frames of 8 channels in 3 bytes, quarters of 1500 frames.
constexpr uint32_t dsound_bytes = 6000 * 8 * 3, quarter = dsound_bytes / 4;

// Sample (frame k, channel c) of the test's packets: m = 8k + c, as m / 2^22 of full scale, so that every
// quantiser writes an exact multiple of m (2m at 24 bits, 512m at 32) despite its error feedback.
uint32_t tag(uint32_t frame, uint32_t c) { return frame * 8 + c; }

std::unique_ptr<ch_div_t::packet_t> processed_packet(const std::vector<long double>& samples) {
  auto p = std::make_unique<ch_div_t::packet_t>();
  p->data.resize(samples.size() * 12);
  for (size_t i = 0; i < samples.size(); ++i) std::memcpy(p->data.data() + i * 12, &samples[i], 10);
  p->frames = p->input_frames = uint32_t(samples.size() / channels);
  p->processed = true;
  return p;
}
// Frames [first, first + frames) of the tagged stream.
std::unique_ptr<ch_div_t::packet_t> tagged_packet(uint32_t first, uint32_t frames) {
  std::vector<long double> samples;
  for (uint32_t k = first; k < first + frames; ++k)
    for (uint32_t c = 0; c < channels; ++c) samples.push_back(static_cast<long double>(tag(k, c)) / 4194304.0L);
  return processed_packet(samples);
}
// The samples of device frames, `bytes` per sample.
std::vector<int32_t> samples_in(const uint8_t* p, size_t count, uint32_t bytes) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < count; ++i) {
    uint32_t u = 0;
    for (uint32_t b = 0; b < bytes; ++b) u |= uint32_t(p[i * bytes + b]) << (8 * b);
    out.push_back(static_cast<int32_t>(u << (32 - 8 * bytes)) >> (32 - 8 * bytes));
  }
  return out;
}
// The tags the quantised frames carry (`step` = the quantiser's multiple of a tag).
std::vector<int32_t> tags_in(const uint8_t* p, size_t frames, uint32_t bytes, int32_t step) {
  std::vector<int32_t> out = samples_in(p, frames * channels, bytes);
  for (int32_t& s : out) s /= step;
  return out;
}
std::vector<int32_t> tag_range(uint32_t first, uint32_t frames) {
  std::vector<int32_t> out;
  for (uint32_t k = first; k < first + frames; ++k)
    for (uint32_t c = 0; c < channels; ++c) out.push_back(int32_t(tag(k, c)));
  return out;
}

struct engine_loops : ::testing::Test {
  HWND window = nullptr;
  ch_div_params_t profile;

  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_t::set_x87_environment();
    window = ::CreateWindowExW(0, L"STATIC", L"engine test", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(window, nullptr);
    g_t::config_params_t::inst()->player_audio_wasapi_buffer_size = 100;
    g_t::config_params_t::inst()->player_audio_dsound_buffer_size = 125;
    // 24-bit output on all eight channels at the 8-channel sink's rate: a direct output.
    profile.out_samp = 48000;
    profile.bits = 24;
    for (auto& m : profile.mask) m = 1;
  }
  void TearDown() override {
    ::DestroyWindow(window);
    ::CoUninitialize();
  }
  std::unique_ptr<ch_div_t> open(const wchar_t* output) {
    profile.output = output;
    auto e = std::make_unique<ch_div_t>(window, profile, monitor_input);
    EXPECT_TRUE(e->running);
    return e;
  }
  // The engine writes into `fake` in place of its WASAPI stream.
  static void use(ch_div_t& e, g_t::test::fake_render_stream_t& fake, UINT32 size) {
    fake.client.size = size;
    fake.render.frame_bytes = e.plan.device_frame_bytes;
    e.output_audio_client = com_ptr_t<IAudioClient>(&fake.client);
    e.output_render_client = com_ptr_t<IAudioRenderClient>(&fake.render);
  }
};

TEST_F(engine_loops, a_packet_larger_than_the_room_continues_at_the_start_of_the_next_wasapi_buffer) {
  g_t::test::fake_render_stream_t fake;
  auto e = open(L"Wasapi: velkin_7_1");
  ASSERT_TRUE(e->running);
  ASSERT_TRUE(e->plan.direct);
  ASSERT_EQ(e->plan.device_frame_bytes, channels * 4);
  use(*e, fake, 1500);
  e->packets.push_back(tagged_packet(0, 2000));
  e->packets.push_back(tagged_packet(2000, 2000));
  ch_div_t::render_state_t state = e->initial_render_state();
  state.idle = 0;
  // 1500 frames at 48 kHz last 31 ms: the loop sleeps a tenth of that.
  EXPECT_EQ(e->render_wasapi_pass(state), 3u);
  ASSERT_EQ(e->packets.size(), 2u);
  EXPECT_EQ(e->packets.front()->consumed, 1500u);
  EXPECT_EQ(e->render_wasapi_pass(state), 3u);
  EXPECT_EQ(fake.render.releases, (std::vector<UINT32>{1500, 1500}));
  EXPECT_EQ(tags_in(fake.render.played.data(), 3000, 4, 512), tag_range(0, 3000));
  ASSERT_EQ(e->packets.size(), 1u);
  EXPECT_EQ(e->packets.front()->consumed, 1000u);
}

TEST_F(engine_loops, wasapi_pre_buffering_waits_with_the_buffer_given_back_and_a_short_queue_leaves_zeros) {
  g_t::test::fake_render_stream_t fake;
  auto e = open(L"Wasapi: velkin_7_1");
  ASSERT_TRUE(e->running);
  use(*e, fake, 1500);
  // More than a quarter of a second at 48 kHz: pre-buffering ends at once.
  for (uint32_t i = 0; i < 13; ++i) e->packets.push_back(tagged_packet(1000 * i, 1000));
  ch_div_t::render_state_t state = e->initial_render_state();
  // Every start pre-buffers: the buffer goes back with nothing written before the wait.
  EXPECT_EQ(e->render_wasapi_pass(state), 0u);
  EXPECT_EQ(fake.render.releases, (std::vector<UINT32>{0}));
  EXPECT_EQ(state.idle, 0u);
  EXPECT_EQ(e->packets.size(), 13u);
  e->render_wasapi_pass(state);
  EXPECT_EQ(tags_in(fake.render.played.data(), 1500, 4, 512), tag_range(0, 1500));

  // A queue shorter than the room: the frames written go out, the rest of the buffer held zeros.
  e->packets.clear();
  e->packets.push_back(tagged_packet(0, 500));
  fake.render.played.clear();
  e->render_wasapi_pass(state);
  EXPECT_EQ(fake.render.releases.back(), 500u);
  EXPECT_EQ(tags_in(fake.render.played.data(), 500, 4, 512), tag_range(0, 500));
  const std::vector<uint8_t> rest(fake.render.buffer.begin() + 500 * channels * 4, fake.render.buffer.end());
  EXPECT_EQ(rest, std::vector<uint8_t>(1000 * channels * 4, 0));
  EXPECT_EQ(state.idle, 1u);
}

TEST_F(engine_loops, directsound_fills_the_last_quarter_first_then_follows_the_play_cursor_and_clears_what_it_cannot_fill) {
  g_t::test::fake_dsound_buffer_t fake(dsound_bytes, 0x55);
  auto e = open(L"DirectSound: velkin_7_1");
  ASSERT_TRUE(e->running);
  ASSERT_TRUE(e->plan.direct && e->plan.dsound);
  ASSERT_EQ(e->output_dsound_buffer_bytes, dsound_bytes);
  e->output_dsound_buffer = com_ptr_t<IDirectSoundBuffer>(&fake);
  for (uint32_t i = 0; i < 13; ++i) e->packets.push_back(tagged_packet(1000 * i, 1000));
  ch_div_t::render_state_t state = e->initial_render_state();
  EXPECT_EQ(state.write_offset, 3 * quarter);

  // Both cursors in the first quarter: the first fill (after pre-buffering in place) covers [3q, B).
  fake.play = 1000;
  fake.write = 2000;
  // Then it sleeps half the time until the play cursor leaves the first quarter: (q - 1000) bytes.
  EXPECT_EQ(e->render_dsound_pass(state), DWORD((quarter - 1000) * 500 / 24 / 48000));
  EXPECT_EQ(fake.locks, (std::vector<std::pair<DWORD, DWORD>>{{3 * quarter, quarter}}));
  EXPECT_EQ(tags_in(fake.bytes.data() + 3 * quarter, 1500, 3, 2), tag_range(0, 1500));
  EXPECT_EQ(fake.bytes[3 * quarter - 1], 0x55);
  EXPECT_EQ(state.write_offset, 0u);
  EXPECT_EQ(state.last_quarter, 0);
  EXPECT_EQ(fake.unlocks, 1);

  // The same quarter is not filled twice.
  EXPECT_EQ(e->render_dsound_pass(state), 1u);
  EXPECT_EQ(fake.locks.size(), 1u);

  // The play cursor in the last quarter: the first quarter is next, continuing the stream.
  fake.play = 3 * quarter + 2000;
  fake.write = 3 * quarter + 3000;
  e->render_dsound_pass(state);
  EXPECT_EQ(fake.locks.back(), (std::pair<DWORD, DWORD>{0, quarter}));
  EXPECT_EQ(tags_in(fake.bytes.data(), 1500, 3, 2), tag_range(1500, 1500));
  EXPECT_EQ(state.write_offset, quarter);
  EXPECT_EQ(state.last_quarter, 1);

  // The queue runs dry part of the way: the locked bytes that got no audio are cleared, not replayed.
  e->packets.clear();
  e->packets.push_back(tagged_packet(3000, 500));
  fake.play = 3 * quarter + 100;
  fake.write = 100;
  e->render_dsound_pass(state);
  EXPECT_EQ(fake.locks.back(), (std::pair<DWORD, DWORD>{quarter, quarter}));
  EXPECT_EQ(tags_in(fake.bytes.data() + quarter, 500, 3, 2), tag_range(3000, 500));
  EXPECT_EQ(std::vector<uint8_t>(fake.bytes.begin() + quarter + 500 * 24, fake.bytes.begin() + 2 * quarter),
            std::vector<uint8_t>(quarter - 500 * 24, 0));
  // The quarter before is recorded, so that this one is chosen again.
  EXPECT_EQ(state.last_quarter, 1);
  EXPECT_EQ(state.write_offset, quarter + 500 * 24);
}

TEST_F(engine_loops, the_direct_path_lowers_pre_volume_before_a_sample_clips_and_applies_soft_volume) {
  struct case_t {
    const char* label;
    double pre, soft;
    long double first, second;
    int32_t first_out, second_out;
    double pre_after;
  } cases[] = {
      {"boost lowered", 2.0, 1.0, 0.8L, 0.4L, 2147483647, 0x40000000, 1.25},
      {"soft volume", 1.0, 0.5, 0.5L, -0.5L, 0x20000000, -0x20000000, 1.0},
      {"beyond full scale at gain 1", 1.0, 1.0, 1.3L, -1.3L, 2147483647, -2147483647, 1.0},
  };
  for (auto& k : cases) {
    g_t::test::fake_render_stream_t fake;
    auto e = open(L"Wasapi: velkin_7_1");
    ASSERT_TRUE(e->running);
    use(*e, fake, 2);
    e->pre_volume = k.pre;
    e->soft_volume = k.soft;
    std::vector<long double> samples(channels, k.first);
    samples.insert(samples.end(), channels, k.second);
    e->packets.push_back(processed_packet(samples));
    ch_div_t::render_state_t state = e->initial_render_state();
    state.idle = 0;
    e->render_wasapi_pass(state);
    const std::vector<int32_t> out = samples_in(fake.render.played.data(), 2 * channels, 4);
    ASSERT_EQ(out.size(), 2 * channels) << k.label;
    EXPECT_EQ(out[0], k.first_out) << k.label;
    EXPECT_EQ(out[channels - 1], k.first_out) << k.label;
    EXPECT_EQ(out[channels], k.second_out) << k.label;
    EXPECT_EQ(e->pre_volume.load(), k.pre_after) << k.label;
    e.reset();
  }
}

TEST_F(engine_loops, captured_packets_flagged_silent_are_queued_as_zeros_and_a_full_queue_takes_no_more) {
  g_t::test::fake_capture_client_t fake;
  auto e = open(L"Wasapi: velkin_7_1");
  ASSERT_TRUE(e->running);
  e->input_capture_client = com_ptr_t<IAudioCaptureClient>(&fake);
  const uint32_t frame_bytes = e->input_dev_format->nBlockAlign;
  const uint32_t rate = e->input_dev_format->nSamplesPerSec;
  g_t::silence_gate_t gate(e->input_dev_format->nAvgBytesPerSec);
  const std::vector<uint8_t> loud(441 * frame_bytes, 0x7F);

  struct case_t {
    const char* label;
    DWORD flags;
    uint32_t queued_before;  // input frames already queued
    bool queued;
    bool zeros;
  } cases[] = {
      {"silent flag", AUDCLNT_BUFFERFLAGS_SILENT, 0, true, true},
      {"plain packet", 0, 0, true, false},
      {"just under five seconds queued", 0, 5 * rate - 1, true, false},
      {"five seconds queued", 0, 5 * rate, false, false},
  };
  for (auto& k : cases) {
    e->packets.clear();
    if (k.queued_before) {
      e->packets.push_back(std::make_unique<ch_div_t::packet_t>());
      e->packets.back()->input_frames = k.queued_before;
    }
    const size_t before = e->packets.size();
    fake.packet = loud;
    fake.frames = 441;
    fake.flags = k.flags;
    e->capture_pass(gate);
    EXPECT_EQ(fake.releases.back(), 441u) << k.label;
    ASSERT_EQ(e->packets.size(), before + (k.queued ? 1 : 0)) << k.label;
    if (!k.queued) continue;
    const ch_div_t::packet_t& p = *e->packets.back();
    EXPECT_EQ(p.frames, 441u) << k.label;
    EXPECT_EQ(p.input_frames, 441u) << k.label;
    EXPECT_FALSE(p.processed) << k.label;
    EXPECT_EQ(p.data, k.zeros ? std::vector<uint8_t>(loud.size(), 0) : loud) << k.label;
  }
  // An empty capture buffer queues nothing.
  e->packets.clear();
  e->capture_pass(gate);
  EXPECT_TRUE(e->packets.empty());
}

TEST_F(engine_loops, volume_goes_to_the_stream_the_endpoint_the_directsound_buffer_or_the_soft_volume) {
  {
    auto e = open(L"Wasapi: velkin_7_1");
    ASSERT_TRUE(e->running);
    EXPECT_EQ(e->get_volume(), 1.0f);
    // The soft-volume switch changes only the engine's own volume.
    g_t::set_output_volume(*e, true, -301);
    EXPECT_NEAR(e->soft_volume.load(), 0.50003, 1e-5);
    EXPECT_EQ(e->get_volume(), 1.0f);
    EXPECT_EQ(g_t::get_output_volume(*e, false), 0);
    // Without it, every channel of the stream.
    g_t::set_output_volume(*e, false, -301);
    EXPECT_NEAR(e->get_volume(), 0.50003f, 1e-5);
    float last_channel = 0;
    ASSERT_EQ(e->output_stream_volume->GetChannelVolume(channels - 1, &last_channel), S_OK);
    EXPECT_NEAR(last_channel, 0.50003f, 1e-5);
    EXPECT_EQ(g_t::get_output_volume(*e, false), -301);
    g_t::set_output_volume(*e, false, -10000);
    EXPECT_EQ(g_t::get_output_volume(*e, false), -10000);
    EXPECT_NEAR(e->soft_volume.load(), 0.50003, 1e-5);
  }
  {
    // An exclusive request that fell back to shared mode keeps to the endpoint volume; the stream stays.
    auto e = open(L"Wasapi-E: velkin_7_1");
    ASSERT_TRUE(e->running);
    ASSERT_TRUE(e->is_shared);
    e->set_volume(0.5f);
    float stream = 0;
    ASSERT_EQ(e->output_stream_volume->GetChannelVolume(0, &stream), S_OK);
    EXPECT_EQ(stream, 1.0f);
  }
  {
    auto e = open(L"DirectSound: velkin_7_1");
    ASSERT_TRUE(e->running);
    g_t::set_output_volume(*e, false, -301);
    LONG volume = 0;
    ASSERT_EQ(e->output_dsound_buffer->GetVolume(&volume), S_OK);
    EXPECT_EQ(volume, -301);
    EXPECT_EQ(g_t::get_output_volume(*e, true), -301);
    // set_volume is for WASAPI outputs only.
    e->set_volume(0.25f);
    EXPECT_EQ(g_t::get_output_volume(*e, false), -301);
  }
}

}  // namespace
