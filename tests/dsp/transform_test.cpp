// The system resampler behind the DSP object: a mono 16-bit 44.1 kHz stream becomes 48 kHz stereo with its
// length and level kept; test thread (COM initialised here).
#include <gtest/gtest.h>
#include <objbase.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/transform.h"
#include "tests/dsp/pipeline_test_support.h"

namespace {

using namespace dsp_test;

constexpr double pi = 3.14159265358979323846;

struct com_scope_t {
  com_scope_t() { ::CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  ~com_scope_t() { ::CoUninitialize(); }
};

// Two seconds of a 1 kHz sine at half of full scale.
std::vector<int16_t> sine44k() {
  std::vector<int16_t> v(88200);
  for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(std::lround(16384 * std::sin(2 * pi * 1000 * i / 44100.0)));
  return v;
}

double rms(const std::vector<long double>& x, size_t from, size_t to) {
  long double sum = 0;
  for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return std::sqrt(double(sum / (to - from)));
}

TEST(dsp_resampler, mono_16_bit_at_44100_becomes_stereo_at_48000_through_the_dsp_object) {
  com_scope_t com;
  g_t::ch_div_inner_t dsp;  // the system resampler
  dsp.set_params(flat_profile(1, 1));
  dsp.update_formats();
  const WAVEFORMATEX in = g_t::make_pcm_format(1, 44100, 16);
  const auto pcm = sine44k();
  std::vector<uint8_t> all;
  for (size_t i = 0; i < pcm.size(); i += 441) {  // 10 ms blocks
    const auto out = dsp.process(&in, pcm.data() + i, 441 * 2, true);
    all.insert(all.end(), out.begin(), out.end());
  }
  const auto left = channel80(all, 2, 0), right = channel80(all, 2, 1);
  // Two seconds at 48 kHz, less what the resampler still holds (no drain at the end).
  EXPECT_LE(left.size(), 96000u);
  EXPECT_GE(left.size(), 96000u - 2000);
  ASSERT_GT(left.size(), 50000u);
  // Half of full scale: rms 0.5 / sqrt 2, on both channels alike.
  EXPECT_NEAR(rms(left, 10000, 50000), 0.5 / std::sqrt(2.0), 0.005);
  EXPECT_NEAR(rms(right, 10000, 50000), rms(left, 10000, 50000), 1e-9);
  // Still a 1 kHz tone: 48 samples a period.
  int crossings = 0;
  for (size_t i = 10001; i < 58000; ++i) crossings += (left[i - 1] < 0) != (left[i] < 0);
  EXPECT_NEAR(crossings, 2000, 2);
}

TEST(dsp_resampler, an_empty_block_gives_nothing_and_24_bit_input_is_widened) {
  com_scope_t com;
  g_t::transform_t t;
  const WAVEFORMATEX in = g_t::make_pcm_format(2, 48000, 24);
  const auto out_format = g_t::make_internal_format(48000);
  ASSERT_TRUE(t.set_types(&in, g_t::as_format(out_format)));
  std::vector<uint8_t> out;
  t.process(nullptr, 0, out);
  EXPECT_TRUE(out.empty());
  // A constant 24-bit value comes out (once the filter has settled) as that value times 256.
  std::vector<uint8_t> block(6 * 4800 + 2);  // an incomplete last sample is dropped
  for (size_t i = 0; i + 3 <= block.size(); i += 3) block[i] = 0x00, block[i + 1] = 0x00, block[i + 2] = 0x10;
  std::vector<uint8_t> all;
  for (int round = 0; round < 3; ++round) {
    t.process(block.data(), static_cast<uint32_t>(block.size()), out);
    all.insert(all.end(), out.begin(), out.end());
  }
  ASSERT_GE(all.size(), 8u * 8000);
  int32_t s[2];
  std::memcpy(s, all.data() + all.size() / 2 / 8 * 8, 8);
  EXPECT_NEAR(s[0], 0x100000 * 256, 0x100000 * 256 / 1000);
  EXPECT_NEAR(s[1], 0x100000 * 256, 0x100000 * 256 / 1000);
}

}  // namespace
