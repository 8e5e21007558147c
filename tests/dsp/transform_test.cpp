// The system resampler behind the DSP object: a mono 16-bit 44.1 kHz stream becomes 48 kHz stereo with its
// length and level kept, and IEEE float streams convert both ways; test thread (COM initialised here).
#include <gtest/gtest.h>
#include <objbase.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/object/transform.h"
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

// The float format an audio engine mixes in: WAVE_FORMAT_EXTENSIBLE with the IEEE float subformat.
g_t::wave_format_t float_format(uint32_t rate, bool extensible) {
  g_t::wave_format_t f(extensible ? sizeof(WAVEFORMATEXTENSIBLE) : sizeof(WAVEFORMATEX), 0);
  auto* w = reinterpret_cast<WAVEFORMATEX*>(f.data());
  w->wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_IEEE_FLOAT;
  w->nChannels = 2;
  w->nSamplesPerSec = rate;
  w->wBitsPerSample = 32;
  w->nBlockAlign = 8;
  w->nAvgBytesPerSec = 8 * rate;
  w->cbSize = extensible ? 22 : 0;
  if (extensible) {
    auto* x = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(f.data());
    x->Samples.wValidBitsPerSample = 32;
    x->dwChannelMask = 3;
    x->SubFormat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  }
  return f;
}

// One channel of interleaved stereo output as values of about -1..1.
std::vector<long double> left_of(const std::vector<uint8_t>& out, bool is_float) {
  std::vector<long double> v(out.size() / 8);
  for (size_t i = 0; i < v.size(); ++i) {
    if (is_float) {
      float f;
      std::memcpy(&f, &out[8 * i], 4);
      v[i] = f;
    } else {
      int32_t s;
      std::memcpy(&s, &out[8 * i], 4);
      v[i] = s / 2147483648.0L;
    }
  }
  return v;
}

TEST(dsp_resampler, ieee_float_streams_convert_to_and_from_integer_pcm_with_level_and_pitch_kept) {
  com_scope_t com;
  struct case_t {
    const char* name;
    g_t::wave_format_t in, out;
    bool in_float, out_float;
    uint32_t out_rate;
  } cases[] = {
      // The shared-mode path: the player's 16-bit stream into the engine's float mix format.
      {"16-bit 48 kHz to extensible float 44.1 kHz", {}, float_format(44100, true), false, true, 44100},
      // A decoder's float output into the DSP's internal format.
      {"float 48 kHz to 32-bit integer 48 kHz", float_format(48000, false), g_t::make_internal_format(48000), true,
       false, 48000},
  };
  const WAVEFORMATEX pcm16 = g_t::make_pcm_format(2, 48000, 16);
  cases[0].in.assign(reinterpret_cast<const uint8_t*>(&pcm16), reinterpret_cast<const uint8_t*>(&pcm16) + 18);
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // One second of a 1 kHz sine at a quarter of full scale, both channels alike.
    std::vector<uint8_t> in;
    for (int k = 0; k < 48000; ++k) {
      const double x = 0.25 * std::sin(2 * pi * 1000 * k / 48000.0);
      for (int ch = 0; ch < 2; ++ch) {
        if (c.in_float) {
          const float f = static_cast<float>(x);
          in.insert(in.end(), reinterpret_cast<const uint8_t*>(&f), reinterpret_cast<const uint8_t*>(&f) + 4);
        } else {
          const int16_t s = static_cast<int16_t>(std::lround(x * 32767));
          in.insert(in.end(), reinterpret_cast<const uint8_t*>(&s), reinterpret_cast<const uint8_t*>(&s) + 2);
        }
      }
    }
    g_t::transform_t t;
    ASSERT_TRUE(t.set_types(g_t::as_format(c.in), g_t::as_format(c.out)));
    const uint32_t block = static_cast<uint32_t>(in.size() / 100);  // 10 ms
    std::vector<uint8_t> all, out;
    for (size_t i = 0; i + block <= in.size(); i += block) {
      t.process(in.data() + i, block, out);
      all.insert(all.end(), out.begin(), out.end());
    }
    const auto left = left_of(all, c.out_float);
    ASSERT_GT(left.size(), c.out_rate / 2);
    EXPECT_NEAR(rms(left, c.out_rate / 10, c.out_rate / 2), 0.25 / std::sqrt(2.0), 0.0025);
    int crossings = 0;
    for (size_t i = c.out_rate / 10 + 1; i < c.out_rate / 10 + c.out_rate / 4; ++i)
      crossings += (left[i - 1] < 0) != (left[i] < 0);
    EXPECT_NEAR(crossings, 500, 2);  // a quarter of a second of 1 kHz
  }
}

}  // namespace
