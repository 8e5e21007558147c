// Tests that the FIR ways' FFT overlap-add convolution equals a direct convolution with the kernels
// written out from their formulas; test thread.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fir_test_support.h"

namespace {

using namespace fir_test;

struct case_t {
  std::string what;
  ch_div_params_t p;
  std::vector<taps_t> kernels;  // per way, as the profile should give them
  int32_t fft_size;             // of way 0
};

// For each FFT size the rule can produce (4 and 16 .. 65536), one kernel as short and one as long as
// that size allows, alternating sinc and spline, low-pass and high-pass.
std::vector<case_t> single_way_cases() {
  std::vector<case_t> cases;
  cases.push_back({"no filtering", fir_profile(0, {{0, 0}}), {taps_t{1.0L}}, 4});
  cases.push_back({"low-pass above half the rate", fir_profile(0, {{0, 30000}}), {delay_taps(1)}, 16});
  for (int32_t pow2 = 8; pow2 <= 16384; pow2 *= 2) {
    const int64_t longest = pow2 / 2 - 1 > 200 ? pow2 / 2 - 4 : pow2 / 2 - 1;
    const int64_t shortest = pow2 / 4;
    for (int64_t k : {shortest, longest}) {
      const uint32_t type = (k + pow2) % 3 == 0 ? 1 : 0;
      const bool high = k == longest;
      const double f = hz_for_period(k);
      case_t c{std::string(type ? "spline " : "sinc ") + (high ? "high-pass K=" : "low-pass K=") +
                   std::to_string(k),
               fir_profile(type, {{high ? f : 0, high ? 0 : f}}),
               {high ? high_pass_taps(type, k) : low_pass_taps(type, k)},
               4 * pow2};
      cases.push_back(c);
    }
  }
  return cases;
}

// Ways whose kernels are products: a band-pass, and linked ways carrying the next way's low-pass.
std::vector<case_t> product_cases() {
  std::vector<case_t> cases;
  cases.push_back({"spline band 500-5000 Hz",
                   fir_profile(1, {{500, 5000}}),
                   {convolve_taps(high_pass_taps(1, 96), low_pass_taps(1, 9))},
                   1024});
  cases.push_back({"three linked sinc ways at 1000 and 5000 Hz",
                   fir_profile(0, {{0, 1000}, {1000, 5000}, {5000, 0}}, {1, 1, 1}),
                   {convolve_taps(low_pass_taps(0, 48), low_pass_taps(0, 9)),
                    convolve_taps(high_pass_taps(0, 48), low_pass_taps(0, 9)), high_pass_taps(0, 9)},
                   512});
  return cases;
}

// Compares every way's output stream with the direct convolution, frame by frame (sampled for the
// longest kernels).
void expect_direct(const case_t& c, const std::vector<int32_t>& blocks) {
  const int32_t frames = std::max(3 * c.fft_size, 2000);
  const std::vector<int32_t> in = noise_samples(frames, static_cast<uint32_t>(c.fft_size));
  const run_t r = run_blocks(c.p, in, blocks);
  const int32_t stride = c.fft_size > 8192 ? 61 : 1;
  for (size_t w = 0; w < c.kernels.size(); ++w) {
    double worst = 0;
    for (int32_t t = 0; t < frames; t += stride) {
      for (int ch = 0; ch < 2; ++ch) {
        const double got = ch ? r.ways[w][t].r : r.ways[w][t].l;
        worst = std::max(worst, std::fabs(got - double(filtered_at(c.kernels[w], in, r.latency, t, ch))));
      }
    }
    EXPECT_LT(worst, 1e-12) << c.what << ", way " << w;
  }
}

TEST(fir_convolution, overlap_add_equals_direct_convolution_for_every_fft_size) {
  for (const case_t& c : single_way_cases()) {
    expect_direct(c, {480, 1, 4096, 77, 1000});
  }
}

TEST(fir_convolution, product_kernels_and_linked_ways_equal_their_direct_convolution) {
  for (const case_t& c : product_cases()) expect_direct(c, {128, 333, 1, 2048});
}

TEST(fir_convolution, block_length_does_not_change_the_output) {
  const ch_div_params_t p = fir_profile(0, {{0, 1000}, {1000, 5000}, {5000, 0}}, {1, 1, 1});
  const std::vector<int32_t> in = noise_samples(6000);
  const run_t whole = run_blocks(p, in, {6000});
  for (const std::vector<int32_t>& blocks : {std::vector<int32_t>{1}, {7, 500}, {415, 416, 417}}) {
    const run_t r = run_blocks(p, in, blocks);
    for (size_t w = 0; w < 3; ++w)
      for (size_t t = 0; t < r.ways[w].size(); ++t)
        ASSERT_TRUE(r.ways[w][t].l == whole.ways[w][t].l && r.ways[w][t].r == whole.ways[w][t].r)
            << "way " << w << " frame " << t << " blocks of " << blocks[0];
  }
}

}  // namespace
