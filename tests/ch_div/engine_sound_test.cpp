// The audio engine playing for real under Wine: the test plays 200 Hz + 4 kHz into the session's first sink,
// the engine takes that sink's sound through a 2-way crossover at 1 kHz to the 8-channel sink, and the test
// records that sink. Wine refuses a loopback stream its capture service, so the engine takes the
// first sink's monitor as a line input, and the test records the 8-channel sink's monitor the same way. Levels
// are judged, not timings: Wine captures in packets of 87 ms, and the engine's latency cap then drops one now
// and then (a skip), so each level is taken from the cleanest of a few windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "ch_div/engine/ch_div.h"
#include "ch_div/engine/output_volume.h"
#include "ch_div/settings/config_params.h"
#include "tests/ch_div/sound_io.h"

namespace {

using g_t::ch_div_t;
using g_t::test::decibels;

constexpr wchar_t input[] = L"Line in: Monitor of velkin_stereo";
constexpr double low_hz = 200, high_hz = 4000, tone_amplitude = 0.25;
constexpr DWORD record_timeout_ms = 20000;

// Linkwitz-Riley 4th order at 1 kHz, 24-bit: way 0 below to output pair 0, way 1 above to pair 1, all 8 outputs
// on; or, `stereo`, two outputs only, way 0 to the left and way 1 to the right.
ch_div_params_t two_way_profile(uint32_t rate, const wchar_t* output, bool stereo) {
  constexpr int64_t e14 = 100'000'000'000'000, e11 = 100'000'000'000;
  ch_div_params_t p;
  p.ways = 2;
  p.bits = 24;
  p.out_samp = rate;
  p.filter_type = 2;
  for (auto& m : p.mask) m = 1;
  p.lp_filter_types[0] = p.hp_filter_types[1] = 5;
  p.lp_enable[0] = 1;
  p.hp_enable[0] = 0;
  p.lp_enable[1] = 0;
  p.hp_enable[1] = 1;
  p.lp_xover.value[0] = p.hp_xover.value[1] = 1000 * e14;
  p.lp_xover.digits[0] = p.hp_xover.digits[1] = 14;
  if (stereo) {
    for (uint32_t c = 2; c < 8; ++c) p.mask[c] = 0;
    // Rows are way w's side s (2w + s), columns the outputs: way 0's left to the left, way 1's right to the right.
    for (auto& row : p.matrix)
      for (auto& entry : row) entry = 0;
    p.matrix[0][0] = p.matrix[3][1] = e11;
  }
  p.output = output;
  return p;
}

// Levels of both tones in each of the 8 channels, and each channel's peak.
struct levels_t {
  double low[8], high[8], peak[8];
};

levels_t levels_of(const std::vector<float>& frames, uint32_t rate) {
  levels_t l = {};
  for (uint32_t c = 0; c < 8; ++c) {
    l.low[c] = g_t::test::tone_level(frames, 8, c, rate, low_hz);
    l.high[c] = g_t::test::tone_level(frames, 8, c, rate, high_hz);
    l.peak[c] = g_t::test::peak_level(frames, 8, c);
  }
  return l;
}

// The sum of the louder tone of every channel: a skip in the sound (the latency cap dropping a packet) lowers
// it.
double clean_level(const levels_t& l) {
  double sum = 0;
  for (uint32_t c = 0; c < 8; ++c) sum += std::max(l.low[c], l.high[c]);
  return sum;
}

struct engine_sound : ::testing::Test {
  HWND window = nullptr;
  std::unique_ptr<g_t::test::tone_player_t> tone;
  std::unique_ptr<g_t::test::recorder_t> recorder;

  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    window = ::CreateWindowExW(0, L"STATIC", L"engine test", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(window, nullptr);
    g_t::config_params_t::inst()->player_audio_wasapi_buffer_size = 100;
    g_t::config_params_t::inst()->player_audio_dsound_buffer_size = 125;
    tone = std::make_unique<g_t::test::tone_player_t>(L"velkin_stereo", std::vector<double>{low_hz, high_hz},
                                                       tone_amplitude);
    ASSERT_TRUE(tone->playing());
    recorder = std::make_unique<g_t::test::recorder_t>(L"Monitor of velkin_7_1");
    ASSERT_TRUE(recorder->recording());
    ASSERT_EQ(recorder->channels(), 8u);
  }
  void TearDown() override {
    recorder.reset();
    tone.reset();
    ::DestroyWindow(window);
    ::CoUninitialize();
  }

  // Once `settle_seconds` more have been recorded (the engine's queue, its device buffer and the sinks all lie
  // between a change and the recording): the tone levels of the cleanest of the newest four quarter seconds,
  // and the peaks of all four.
  levels_t measure(double settle_seconds) {
    const uint32_t rate = recorder->rate(), window = rate / 4;
    EXPECT_TRUE(recorder->wait_frames(uint64_t(settle_seconds * rate), record_timeout_ms));
    const std::vector<float> second = recorder->newest(4 * window);
    levels_t best = {}, all = levels_of(second, rate);
    for (size_t start = 0; start + size_t(window) * 8 <= second.size(); start += size_t(window) * 8) {
      const levels_t l = levels_of(std::vector<float>(second.begin() + start, second.begin() + start + window * 8), rate);
      if (clean_level(l) >= clean_level(best)) best = l;
    }
    std::copy(std::begin(all.peak), std::end(all.peak), best.peak);
    return best;
  }
};

// Pair 0 carries 200 Hz with 4 kHz at least 40 dB below, pair 1 the reverse, pairs 2 and 3 nothing. For the
// stereo profile the sink's front pair carries 200 Hz on the left and 4 kHz on the right (what the sink
// makes of a stereo stream on its other channels is its own).
void expect_crossover(const levels_t& l, bool stereo, const char* label) {
  const uint32_t pair = stereo ? 1 : 2;
  for (uint32_t c = 0; c < 2 * pair; ++c) {
    const bool low = c < pair;
    const double wanted = low ? l.low[c] : l.high[c], other = low ? l.high[c] : l.low[c];
    EXPECT_NEAR(wanted, tone_amplitude, 0.05) << label << " channel " << c;
    EXPECT_LT(decibels(other / wanted), -40) << label << " channel " << c;
  }
  if (stereo) return;
  for (uint32_t c = 4; c < 8; ++c) EXPECT_LT(l.peak[c], 1e-4) << label << " channel " << c;
}

void expect_silence(const levels_t& l, const char* label) {
  for (uint32_t c = 0; c < 8; ++c) EXPECT_LT(l.peak[c], 1e-4) << label << " channel " << c;
}

TEST_F(engine_sound, a_two_way_crossover_splits_the_tones_onto_their_pairs_and_the_volume_scales_them) {
  struct volume_path_t {
    const char* label;
    bool soft;
    double db_at_301;  // -301 is the scalar 0.50003 for WASAPI, -3.01 dB for a DirectSound buffer
  };
  const std::vector<volume_path_t> wasapi_paths = {{"stream volume", false, decibels(0.5)},
                                                   {"soft volume", true, decibels(0.5)}};
  const std::vector<volume_path_t> dsound_paths = {{"DirectSound volume", false, -3.01}};
  struct row_t {
    const char* label;
    const wchar_t* output;
    uint32_t rate;
    // Wine's DirectSound mixes every buffer down to stereo, so its row splits the ways between left and right.
    bool stereo;
    bool direct;
    const std::vector<volume_path_t>& paths;
  } rows[] = {
      {"WASAPI at the sink's rate, quantised by the engine", L"Wasapi: velkin_7_1", 48000, false, true, wasapi_paths},
      {"WASAPI at 44.1 kHz, through the converter", L"Wasapi: velkin_7_1", 44100, false, false, wasapi_paths},
      {"DirectSound", L"DirectSound: velkin_7_1", 48000, true, true, dsound_paths},
  };
  for (auto& row : rows) {
    auto e = std::make_unique<ch_div_t>(window, two_way_profile(row.rate, row.output, row.stereo), input);
    ASSERT_TRUE(e->running) << row.label;
    EXPECT_EQ(e->plan.direct, row.direct) << row.label;
    EXPECT_EQ(e->plan.convert, !row.direct) << row.label;
    e->start_threads();
    const levels_t playing = measure(2.5);
    expect_crossover(playing, row.stereo, row.label);
    const uint32_t pair = row.stereo ? 1 : 2;
    for (const volume_path_t& path : row.paths) {
      g_t::set_output_volume(*e, path.soft, -301);
      const levels_t lower = measure(2.0);
      for (uint32_t c = 0; c < 2 * pair; ++c) {
        const double ratio = c < pair ? lower.low[c] / playing.low[c] : lower.high[c] / playing.high[c];
        EXPECT_NEAR(decibels(ratio), path.db_at_301, 0.5) << row.label << ", " << path.label << ", channel " << c;
      }
      g_t::set_output_volume(*e, path.soft, -10000);
      expect_silence(measure(2.0), path.label);
      g_t::set_output_volume(*e, path.soft, 0);
    }
    e.reset();
  }
}

}  // namespace
