// The DSP object end to end with an exact stand-in converter: crossover responses, ways summing back,
// delays, matrix routing, the extended output and the integer output's examples; test thread.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "tests/dsp/pipeline_test_support.h"

namespace {

using namespace dsp_test;
using cplx = std::complex<double>;

constexpr double fs = 48000.0;
constexpr double pi = 3.14159265358979323846;
// Slightly more than 2^-31, and the clip tests depend on it: 2147483647 * unit stays just under 1,
// while 2147483648 * unit is about 1.00000000046.
constexpr double unit = 4.65661287524e-10;

// Evaluates the sum of h[n] * e^(-jwn) at one frequency. It equals the filter's response only if h
// has died away by its end, hence the one-second default length of impulse_responses.
cplx response(const std::vector<long double>& h, double f) {
  long double re = 0, im = 0;
  const double w = 2 * pi * f / fs;
  for (size_t n = 0; n < h.size(); ++n) {
    re += h[n] * std::cos(w * n);
    im -= h[n] * std::sin(w * n);
  }
  return {double(re), double(im)};
}

// Prewarped analog frequency of the bilinear designs, and the 4th-order Linkwitz-Riley prototypes.
cplx s_at(double f, double f0) { return {0.0, std::tan(pi * f / fs) / std::tan(pi * f0 / fs)}; }
// A second-order Butterworth low pass squared. At f = f0, s = j and d = j * sqrt(2), so the result
// is 1 / -2 = -0.5, which is 6 dB down.
cplx lr4_low(double f, double f0) {
  const cplx s = s_at(f, f0);
  const cplx d = s * s + std::sqrt(2.0) * s + 1.0;
  return 1.0 / (d * d);
}
// At f = f0 this is also -0.5, in phase with the low pass, so the two sides add up to magnitude 1.
cplx lr4_high(double f, double f0) {
  const cplx s = s_at(f, f0);
  const cplx d = s * s + std::sqrt(2.0) * s + 1.0;
  return (s * s) * (s * s) / (d * d);
}

// The split frequencies come first, where the ways overlap most. The sweep ends below 21600 Hz,
// clear of 24000 Hz, where the tangent in s_at has its pole.
std::vector<double> frequencies() {
  std::vector<double> f{500, 4000};
  for (double x = 20; x < 0.45 * fs; x *= 1.3) f.push_back(x);
  return f;
}

// Impulse responses of the six output channels of a 3-way profile, scaled to a unit impulse.
std::vector<std::vector<long double>> impulse_responses(const ch_div_params_t& p, int frames = 48000) {
  auto dsp = prepared(p);
  const auto out = run_blocks(*dsp, stereo_impulse(frames), true, {480});
  const int channels = dsp->out_channels;
  // The impulse as the pipeline scales it, just under 1. Both input sides carry it in frame 0, and
  // dividing by it makes the responses comparable with the analytic ones.
  const long double in = (long double)2147483647 * (long double)unit;
  std::vector<std::vector<long double>> h;
  for (int o = 0; o < channels; ++o) {
    h.push_back(channel80(out, channels, o));
    for (auto& x : h.back()) x /= in;
  }
  return h;
}

TEST(dsp_pipeline, a_three_way_linkwitz_riley_profile_gives_each_output_pair_the_analytic_response) {
  const ch_div_params_t p = lr4_3way(500, 4000);
  const auto h = impulse_responses(p);
  ASSERT_EQ(h.size(), 8u);
  for (double f : frequencies()) {
    // Way w reaches output pair w through the profile's matrix, so the middle pair must show the
    // product of its high pass at 500 Hz and its low pass at 4000 Hz.
    const cplx want[3] = {lr4_low(f, 500), lr4_high(f, 500) * lr4_low(f, 4000), lr4_high(f, 4000)};
    for (int w = 0; w < 3; ++w)
      for (int side = 0; side < 2; ++side)
        EXPECT_LT(std::abs(response(h[2 * w + side], f) - want[w]), 1e-9) << "way " << w << " at " << f << " Hz";
  }
  // Pair 3 gets no way: silence.
  for (long double x : h[6]) ASSERT_EQ(x, 0.0L);
}

TEST(dsp_pipeline, the_three_ways_mixed_into_one_pair_sum_back_to_the_input_in_magnitude) {
  ch_div_params_t p = lr4_3way(500, 4000);
  for (auto& row : p.matrix)
    for (auto& e : row) e = 0;
  // A matrix row is 2 * way + side and a column is an output channel; e11 stands for a gain of 1.
  // The left sides of all three ways thus add up in output 0 and the right sides in output 1.
  for (int w = 0; w < 3; ++w) p.matrix[2 * w][0] = p.matrix[2 * w + 1][1] = e11;
  const auto h = impulse_responses(p);
  for (double f : frequencies()) {
    // Way 2 is only high-passed at 4000 Hz, as the profile's enables have it.
    const cplx want = lr4_low(f, 500) + lr4_high(f, 500) * lr4_low(f, 4000) + lr4_high(f, 4000);
    const cplx got = response(h[0], f);
    EXPECT_LT(std::abs(got - want), 1e-9) << f << " Hz";
    // Each split alone sums to an all-pass; together they stay within 0.2 dB of flat.
    EXPECT_NEAR(20 * std::log10(std::abs(got)), 0.0, 0.2) << f << " Hz";
    EXPECT_LT(std::abs(response(h[1], f) - got), 1e-12) << f << " Hz";
  }
}

TEST(dsp_pipeline, a_delay_gives_exactly_its_frames_of_silence_then_the_undelayed_output) {
  ch_div_params_t p = lr4_3way(500, 4000);
  const auto plain = impulse_responses(p, 4800);
  // At 340 m/s, 1 m takes 48000 / 340 = 141.18 frames, and the fraction is dropped.
  p.delay[1][0] = p.delay[1][1] = 1'000'000;  // 1 m: 141 frames at 48 kHz
  // 7084 * 48000 / 340000000 = 1.00009, just enough for one whole frame; 7083 would give 0.99995
  // and truncate to none.
  p.delay[2][0] = 7084;                       // 1 frame
  const auto delayed = impulse_responses(p, 4800);
  // Indexed by pair: the first delay value of a pair moves both its channels, so setting only
  // delay[2][0] still shifts outputs 4 and 5.
  const int shift[3] = {0, 141, 1};
  for (int o = 0; o < 6; ++o) {
    const int d = shift[o / 2];
    for (int k = 0; k < d; ++k) ASSERT_EQ(delayed[o][k], 0.0L) << o << " " << k;
    // A delay only moves samples and does no arithmetic on them, so exact equality is right here.
    for (int k = d; k < 4800; ++k) ASSERT_EQ(delayed[o][k], plain[o][k - d]) << o << " " << k;
  }
}

TEST(dsp_pipeline, the_matrix_routes_and_scales_ways_into_output_pairs) {
  ch_div_params_t p = lr4_3way(500, 4000);
  for (auto& row : p.matrix)
    for (auto& e : row) e = 0;
  p.matrix[0][5] = e11;           // way 0 left -> pair 2 right
  p.matrix[1][4] = e11;           // way 0 right -> pair 2 left
  p.matrix[4][0] = e11 / 2;       // way 2 left -> pair 0 left at 0.5
  p.matrix[5][1] = 50000000000;   // way 2 right -> pair 0 right at 0.5
  const auto routed = impulse_responses(p, 4800);
  const auto plain = impulse_responses(lr4_3way(500, 4000), 4800);
  // Gains of 1 and 0.5 are exact in binary, so routed samples can be compared bit for bit. Outputs
  // 2 and 6 have no matrix entry left and must be exactly zero.
  for (int k = 0; k < 4800; ++k) {
    ASSERT_EQ(routed[5][k], plain[0][k]);
    ASSERT_EQ(routed[4][k], plain[1][k]);
    ASSERT_EQ(routed[0][k], plain[4][k] * 0.5L);
    ASSERT_EQ(routed[1][k], plain[5][k] * 0.5L);
    ASSERT_EQ(routed[2][k], 0.0L);
    ASSERT_EQ(routed[6][k], 0.0L);
  }
}

TEST(dsp_pipeline, a_flat_profile_outputs_the_extended_product_of_each_input_sample) {
  auto dsp = prepared(flat_profile(1));
  const pcm_t in = stereo_noise(3000);
  // The last size repeats, so the blocks are 1000, 17, 983, 983 and 17 frames; uneven lengths
  // would expose state lost between blocks.
  const auto out = run_blocks(*dsp, in, true, {1000, 17, 983});
  ASSERT_EQ(out.size(), 3000u * 8 * 12);
  // Widened from the double, not written as an extended literal: the literal would differ in the
  // low bits and break the exact comparison.
  const long double c = (long double)unit;
  for (int side = 0; side < 2; ++side) {
    const auto ch = channel80(out, 8, side);
    for (int k = 0; k < 3000; ++k) ASSERT_EQ(ch[k], (long double)in[2 * k + side] * c) << k;
  }
}

TEST(dsp_pipeline, sixteen_bit_output_follows_the_full_scale_examples) {
  auto dsp = prepared(flat_profile(1, 1));
  ASSERT_EQ(dsp->out_channels, 2);
  // Positive full scale converts to just under 1, so this block must leave the clip gain at 1.
  const pcm_t in = {2147483647, 2147483647, 0, 0};
  auto out = run_blocks(*dsp, in, false);
  ASSERT_EQ(out.size(), 8u);
  int16_t s[4];
  std::memcpy(s, out.data(), 8);
  EXPECT_EQ(s[0], 32767);
  EXPECT_EQ(s[1], 32767);
  EXPECT_EQ(dsp->current_clip_gain(), 1.0);
  // -2147483648 converts past full scale: the clip gain drops for good and the sample is -32767.
  out = run_blocks(*dsp, pcm_t{INT32_MIN, 0}, false);
  std::memcpy(s, out.data(), 4);
  EXPECT_EQ(s[0], -32767);
  // The gain is the reciprocal of the peak: 1 / (2147483648 * unit) = 1 / 1.00000000046442.
  EXPECT_EQ(dsp->current_clip_gain(), 0.9999999995355835);
}

TEST(dsp_pipeline, a_mix_of_twice_full_scale_halves_every_later_sample) {
  ch_div_params_t p = flat_profile(1, 1);
  p.bits = 24;
  p.matrix[0][0] = 2 * e11;
  auto dsp = prepared(p);
  const int32_t half = 1073741824;  // 0.5 after conversion, 1.0 after the mix
  // Only the left channel is doubled. Frame 0 peaks near 2.0 and lowers the gain to about 0.5;
  // frame 1 then shows that the gain stays lowered for a sample that would have fitted nearly
  // unchanged.
  auto out = run_blocks(*dsp, pcm_t{INT32_MAX, half, half, half}, false);
  EXPECT_NEAR(dsp->current_clip_gain(), 0.5, 1e-11);
  EXPECT_EQ(dsp->current_clip_gain(), 1.0 / double((long double)INT32_MAX * (long double)unit * 2));
  ASSERT_EQ(out.size(), 12u);
  // Packs three little-endian bytes into the top of a 32-bit word, then shifts down so that the
  // sign bit spreads. FF FF 7F becomes 0x7FFFFF00 and then 8388607.
  auto s24 = [&](int i) { return int32_t(uint32_t(out[3 * i]) << 8 | uint32_t(out[3 * i + 1]) << 16 | uint32_t(out[3 * i + 2]) << 24) >> 8; };
  EXPECT_EQ(s24(0), 8388607);  // about 2.0: full scale with the lowered gain
  EXPECT_EQ(s24(2), 4194304);  // about 1.0: halved
}

TEST(dsp_pipeline, direct_mode_gives_twelve_bytes_per_channel_whatever_the_output_bits) {
  for (uint32_t bits : {16u, 24u, 32u}) {
    ch_div_params_t p = flat_profile(1, 2);
    p.bits = bits;
    auto dsp = prepared(p);
    EXPECT_EQ(run_blocks(*dsp, stereo_noise(100), true).size(), 100u * 4 * 12) << bits;
    // 100 frames of 4 channels take 800, 1200 and 1600 bytes at 16, 24 and 32 bits, against 4800
    // in direct mode. The same object serves both calls, so the mode is chosen per block.
    EXPECT_EQ(run_blocks(*dsp, stereo_noise(100), false).size(), 100u * 4 * bits / 8) << bits;
  }
}

TEST(dsp_pipeline, no_enabled_output_channel_gives_empty_blocks) {
  ch_div_params_t p = flat_profile(1);
  for (auto& m : p.mask) m = 0;
  auto dsp = prepared(p);
  EXPECT_EQ(dsp->out_channels, 0);
  EXPECT_TRUE(run_blocks(*dsp, stereo_noise(100), false).empty());
}

TEST(dsp_pipeline, an_odd_channel_count_mixes_and_delays_the_last_channel_without_bands) {
  ch_div_params_t p = flat_profile(2, 2);
  p.mask[3] = 0;  // channels 0, 1, 2
  // Output 2 has no partner once channel 3 is masked, so this band must leave it alone. The exact
  // products below would fail if the low pass ran.
  p.eq_ls[0].type[1] = 6;  // a low pass on pair 1 that would change the signal
  p.delay[1][0] = 1'000'000;
  auto dsp = prepared(p);
  ASSERT_EQ(dsp->out_channels, 3);
  const pcm_t in = stereo_noise(1000);
  const auto out = channel80(run_blocks(*dsp, in, true), 3, 2);
  for (int k = 0; k < 141; ++k) ASSERT_EQ(out[k], 0.0L);
  for (int k = 141; k < 1000; ++k) ASSERT_EQ(out[k], (long double)in[2 * (k - 141)] * (long double)unit);
}

TEST(dsp_pipeline, blocks_before_a_format_and_blocks_with_a_null_format_at_first_are_empty) {
  auto dsp = make_dsp();
  const pcm_t in = stereo_noise(10);
  const g_t::wave_format_t f = stereo32(48000);
  // No internal format yet.
  EXPECT_TRUE(dsp->process(g_t::as_format(f), in.data(), 80, false).empty());
  dsp->set_params(flat_profile(1));
  dsp->update_formats();
  auto fresh = make_dsp();
  fresh->set_params(flat_profile(1));
  fresh->update_formats();
  // A null format means the one from an earlier block. This object has had none, so it returns
  // nothing, while the other object accepts null after its first block with a format.
  EXPECT_TRUE(fresh->process(nullptr, in.data(), 80, false).empty());
  // 80 bytes hold 10 stereo frames of 32-bit samples; they come out as 10 frames of 8 channels at
  // 2 bytes.
  EXPECT_EQ(dsp->process(g_t::as_format(f), in.data(), 80, false).size(), 10u * 8 * 2);
  EXPECT_EQ(dsp->process(nullptr, in.data(), 80, false).size(), 10u * 8 * 2);
  EXPECT_TRUE(dsp->process(nullptr, in.data(), 0, false).empty());
}

TEST(dsp_pipeline, levels_meter_every_sixteenth_frame_and_rise_until_reset) {
  auto dsp = prepared(flat_profile(1, 1));
  pcm_t in(2 * 15, 0);
  in[0] = 1073741824;                       // frame 0: metered
  in[2 * 5 + 1] = 2147483647;               // frame 5: not metered
  run_blocks(*dsp, in, false);
  EXPECT_EQ(dsp->levels[0], 1073741824 * unit);
  EXPECT_EQ(dsp->levels[1], 0.0);
  pcm_t louder(2 * 20, 0);
  // The count restarts with each block: after the 15 frames before it, this is frame 31 of the
  // stream, which a running count would skip.
  louder[2 * 16 + 1] = 536870912;  // frame 16 of the block
  run_blocks(*dsp, louder, false);
  EXPECT_EQ(dsp->levels[0], 1073741824 * unit);
  EXPECT_EQ(dsp->levels[1], 536870912 * unit);
  // Levels hold their peak across blocks until this flag is set; the next block then starts from
  // zero, and its silence keeps them there.
  dsp->levels_reset = true;
  run_blocks(*dsp, pcm_t(2 * 4, 0), false);
  EXPECT_EQ(dsp->levels[0], 0.0);
  EXPECT_EQ(dsp->levels[1], 0.0);
}

TEST(dsp_pipeline, delayed_frames_survive_the_rings_growing_after_they_have_wrapped) {
  ch_div_params_t p = flat_profile(1, 1);
  // 708334 * 48000 / 340000000 = 100.00009, which truncates to 100 frames.
  p.delay[0][0] = 708334;  // 100 frames at 48 kHz
  auto dsp = prepared(p);
  // Noise makes a lost, repeated or misplaced frame visible as a wrong sample. The final size of 7
  // repeats to the end, so the grown ring is also read and written in small steps.
  const pcm_t in = stereo_noise(20000);
  // Small blocks wrap the ring many times before the large ones make it grow.
  const auto out = channel80(run_blocks(*dsp, in, true, {300, 300, 257, 300, 300, 300, 299, 1000, 5000, 7}), 2, 0);
  ASSERT_EQ(out.size(), 20000u);
  // Checked before the samples, so that a wrong delay is reported as such and not as a mismatch at
  // some frame.
  const int d = dsp->current_delays()[0];
  ASSERT_EQ(d, 100);
  for (int k = 0; k < 20000; ++k)
    ASSERT_EQ(out[k], k < d ? 0.0L : (long double)in[2 * (k - d)] * (long double)unit) << k;
}

}  // namespace
