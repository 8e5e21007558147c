// The audio engine opening and releasing Wine's endpoints: the session's stereo sink "velkin_stereo" (also
// the default device), its 7.1 sink "velkin_7_1" at 48 kHz, and their monitors, which are capture
// endpoints ("Monitor of " + the sink). Wine refuses a loopback stream its capture service, so the
// capturing input here is a monitor taken as a line input.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmreg.h>

#include <memory>
#include <string>

#include "ch_div/engine/ch_div.h"
#include "ch_div/settings/config_params.h"

namespace {

using g_t::ch_div_t;

constexpr GUID subformat_pcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr wchar_t monitor_input[] = L"Line in: Monitor of velkin_stereo";

const WAVEFORMATEXTENSIBLE& ext(const WAVEFORMATEX* f) { return *reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f); }

// 32-bit signed integer PCM in an extensible format.
void expect_int32_pcm(const WAVEFORMATEX* f, WORD channels, DWORD rate, const char* what) {
  ASSERT_NE(f, nullptr) << what;
  ASSERT_EQ(f->wFormatTag, WAVE_FORMAT_EXTENSIBLE) << what;
  EXPECT_EQ(ext(f).SubFormat, subformat_pcm) << what;
  EXPECT_EQ(f->wBitsPerSample, 32) << what;
  EXPECT_EQ(ext(f).Samples.wValidBitsPerSample, 32) << what;
  EXPECT_EQ(f->nChannels, channels) << what;
  EXPECT_EQ(f->nSamplesPerSec, rate) << what;
  EXPECT_EQ(f->nBlockAlign, channels * 4) << what;
}

struct engine_devices : ::testing::Test {
  HWND window = nullptr;
  ch_div_params_t profile;

  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    window = ::CreateWindowExW(0, L"STATIC", L"engine test", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(window, nullptr);
    g_t::config_params_t::inst()->player_audio_wasapi_buffer_size = 100;
    g_t::config_params_t::inst()->player_audio_dsound_buffer_size = 125;
    // 24-bit output on all eight channels at 48 kHz.
    profile.out_samp = 48000;
    profile.bits = 24;
    for (auto& m : profile.mask) m = 1;
  }
  void TearDown() override {
    ::DestroyWindow(window);
    ::CoUninitialize();
  }
  std::unique_ptr<ch_div_t> open(const wchar_t* output, const wchar_t* input) {
    profile.output = output;
    return std::make_unique<ch_div_t>(window, profile, input);
  }
};

TEST_F(engine_devices, a_monitor_input_with_a_shared_wasapi_output_opens_both_as_32_bit_integer_pcm) {
  // Names differ from the endpoints' in letter case.
  auto e = open(L"wasapi: VELKIN_7_1", L"line in: monitor of VELKIN_STEREO");
  ASSERT_TRUE(e->running);
  EXPECT_TRUE(e->is_wasapi);
  EXPECT_TRUE(e->is_shared);
  EXPECT_TRUE(e->is_shared_requested);
  EXPECT_FALSE(e->is_loopback);
  EXPECT_EQ(e->input_name, nullptr);  // borrowed only while the engine is built
  expect_int32_pcm(e->input_dev_format.get(), 2, 44100, "capture format");
  // Wine's device format is its float mix format; the stream opens with integers of the same layout.
  const WAVEFORMATEX* device = g_t::as_format(e->output_device_format);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->nChannels, 8);
  expect_int32_pcm(g_t::as_format(e->output_format), 8, 48000, "output format");
  EXPECT_EQ(ext(g_t::as_format(e->output_format)).dwChannelMask, ext(device).dwChannelMask);
  EXPECT_TRUE(e->output_transform);
  EXPECT_TRUE(e->output_render_client && e->output_audio_volume && e->output_stream_volume && e->output_dev_volume);
  EXPECT_TRUE(e->input_capture_client && e->input_dev_volume);
  EXPECT_GT(e->input_device_period, 0);
  EXPECT_NE(e->mmcss_task, nullptr);
  EXPECT_FALSE(e->output_dsound_buffer);
}

TEST_F(engine_devices, an_exclusive_request_that_wine_refuses_falls_back_to_shared_mode) {
  auto e = open(L"Wasapi-E: velkin_7_1", monitor_input);
  ASSERT_TRUE(e->running);
  EXPECT_TRUE(e->is_wasapi);
  EXPECT_TRUE(e->is_shared);
  EXPECT_FALSE(e->is_shared_requested);
  expect_int32_pcm(g_t::as_format(e->output_format), 8, 48000, "output format");
  EXPECT_TRUE(e->output_transform);
}

TEST_F(engine_devices, directsound_buffers_hold_the_configured_length_in_whole_quarters) {
  struct case_t {
    const wchar_t* output;
    uint32_t rate;
    uint32_t frames;
  } cases[] = {
      {L"DirectSound: velkin_7_1", 48000, 6000},
      {L"DirectSound: velkin_7_1", 44100, 5512},
      {L"DirectSound: VELKIN_7_1", 48000, 6000},  // not that description: the default device
      {L"DirectSound: nothing", 48000, 6000},
      {L"velkin_7_1", 48000, 6000},
      {L"", 48000, 6000},
  };
  for (auto& k : cases) {
    profile.out_samp = k.rate;
    auto e = open(k.output, monitor_input);
    ASSERT_TRUE(e->running) << k.output;
    EXPECT_FALSE(e->is_wasapi) << k.output;
    ASSERT_TRUE(e->output_dsound_buffer) << k.output;
    EXPECT_EQ(e->output_dsound_buffer_bytes, k.frames * 8 * 3) << k.output;
    DSBCAPS caps = {sizeof caps};
    ASSERT_EQ(e->output_dsound_buffer->GetCaps(&caps), S_OK) << k.output;
    EXPECT_EQ(caps.dwBufferBytes, e->output_dsound_buffer_bytes) << k.output;
    DWORD status = 0;
    e->output_dsound_buffer->GetStatus(&status);
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) << k.output;
  }
}

TEST_F(engine_devices, a_device_that_is_not_there_leaves_the_engine_not_running_and_the_process_alive) {
  struct case_t {
    const char* label;
    const wchar_t* output;
    const wchar_t* input;
    bool output_opened;
  } cases[] = {
      {"unknown input prefix", L"Wasapi: velkin_7_1", L"Mic: Monitor of velkin_stereo", true},
      {"unmatched input", L"Wasapi: velkin_7_1", L"Line in: nothing", true},
      {"line input among capture endpoints only", L"Wasapi: velkin_7_1", L"Line in: velkin_stereo", true},
      {"loopback among render endpoints only", L"Wasapi: velkin_7_1", L"Loopback: Monitor of velkin_stereo", true},
      {"unmatched output", L"Wasapi: nothing", monitor_input, false},
      {"output among render endpoints only", L"Wasapi: Monitor of velkin_stereo", monitor_input, false},
      {"exclusive output among render endpoints only", L"Wasapi-E: Monitor of velkin_7_1", monitor_input, false},
  };
  for (auto& k : cases) {
    auto e = open(k.output, k.input);
    EXPECT_FALSE(e->running) << k.label;
    EXPECT_EQ(bool(e->output_render_client), k.output_opened) << k.label;
    // The input is opened only after the output.
    if (!k.output_opened) {
      EXPECT_FALSE(e->input_dev) << k.label;
    }
    EXPECT_FALSE(e->input_capture_client) << k.label;
  }
}

}  // namespace
