// Tests of the FIR crossover's design rules: period quantisation, spline shape, kernel length, FFT size,
// block length and latency, and the kernel FFT; test thread.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "dsp/fir/fir_way.h"
#include "fir_test_support.h"

namespace {

using namespace fir_test;

// The quotient rate / f is truncated, not rounded: 48000 / 5000 = 9.6 gives 9. Zero, negative and
// NaN edges give the longest period, and so does 0.5 Hz, whose 96000 samples are cut to that
// limit.
TEST(fir_period, quantises_an_edge_to_whole_periods_and_above_200_to_multiples_of_four) {
  struct row_t {
    double f, rate;
    int64_t k;
  } rows[] = {
      {2400, 48000, 20},
      {150, 48000, 320},
      {149, 48000, 320},  // 322 -> 320: the realised edge is 150 Hz
      {239, 48000, 200},  // 200.8 -> 200 stays
      {238, 48000, 200},  // 201.7 -> 201 -> 200
      {100, 48000, 480},
      {800, 48000, 60},
      {5000, 48000, 9},
      {1000, 44100, 44},
      {24000, 48000, 2},
      {30000, 48000, 1},
      {0, 48000, g_t::fir_max_period},
      {-5, 48000, g_t::fir_max_period},
      {std::numeric_limits<double>::quiet_NaN(), 48000, g_t::fir_max_period},
      {0.5, 48000, g_t::fir_max_period},
  };
  for (const row_t& r : rows) EXPECT_EQ(g_t::fir_period(r.f, r.rate), r.k) << r.f << " Hz at " << r.rate;
}

// The knots 0.5, 1, 1.5 and 2 are where the piecewise formula changes branch, so an error in one
// branch shows up as a wrong value or a jump there. From 2 onwards the spline must stay zero.
TEST(fir_spline, takes_its_stated_values_and_is_continuous) {
  const double at[][2] = {{0, 1}, {0.5, 0.5625}, {1, 0}, {1.5, -0.0625}, {2, 0}, {2.5, 0}, {7, 0}};
  for (const auto& a : at) EXPECT_DOUBLE_EQ(g_t::fir_spline(a[0]), a[1]) << a[0];
  // The steepest slope at a knot is 1.75, so a step of 1e-9 moves a continuous spline by under
  // 2e-9, well inside the tolerance.
  for (double t : {0.5, 1.0, 1.5, 2.0}) EXPECT_NEAR(g_t::fir_spline(t - 1e-9), g_t::fir_spline(t), 1e-8) << t;
}

// L, M, B = M - L + 1 and the latency (Lmax - 1) / 2 + Mmax of whole profiles at 48 kHz.
TEST(fir_design, kernel_length_fft_size_block_and_latency_follow_the_rule) {
  // L is 1 + 2 * the sum of the periods a way carries, and M is four times the smallest power of
  // two not below L. With four linked ways, way 0 carries 480 + 60 + 9 = 549, so L = 1099, the
  // power of two is 2048 and M = 8192. Where link 1 is off, way 0 keeps only its own 480 and L =
  // 961.
  struct row_t {
    const char* what;
    ch_div_params_t p;
    std::vector<int32_t> l, m;
    int32_t latency;
  } rows[] = {
      {"one way, low-pass 2400 Hz", fir_profile(0, {{0, 2400}}), {41}, {256}, 276},
      {"one way, low-pass 150 Hz", fir_profile(0, {{0, 150}}), {641}, {4096}, 320 + 4096},
      {"one way, low-pass 149 Hz", fir_profile(1, {{0, 149}}), {641}, {4096}, 320 + 4096},
      {"one way, both sides disabled", fir_profile(0, {{0, 0}}), {1}, {4}, 4},
      {"one way, band 500-5000 Hz", fir_profile(0, {{500, 5000}}), {1 + 192 + 18}, {1024}, 105 + 1024},
      {"low-pass at half the rate still counts", fir_profile(0, {{0, 24000}}), {5}, {32}, 2 + 32},
      {"linked two-way at 1 kHz",
       fir_profile(0, {{0, 1000}, {1000, 0}}, {1, 1, 1}),
       {97, 97},
       {512, 512},
       48 + 512},
      {"two ways, not linked",
       fir_profile(0, {{0, 500}, {500, 5000}}, {0, 0, 0}),
       {193, 211},
       {1024, 1024},
       105 + 1024},
      {"two ways, linked: way 0 carries way 1's low-pass",
       fir_profile(0, {{0, 500}, {500, 5000}}, {1, 1, 1}),
       {211, 211},
       {1024, 1024},
       105 + 1024},
      {"four linked ways at 100, 800, 5000 Hz",
       fir_profile(0, {{0, 100}, {100, 800}, {800, 5000}, {5000, 0}}, {1, 1, 1}),
       {1099, 1099, 139, 19},
       {8192, 8192, 1024, 128},
       549 + 8192},
      {"a link needs the link above it",
       fir_profile(0, {{0, 100}, {100, 800}, {800, 5000}, {5000, 0}}, {1, 0, 1}),
       {961, 1081, 139, 19},
       {4096, 8192, 1024, 128},
       540 + 8192},
      {"a link needs equal edges",
       fir_profile(0, {{0, 100}, {101, 800}, {800, 0}}, {1, 1, 1}),
       {961, 1 + 2 * 472 + 120, 121},
       {4096, 8192, 512},
       532 + 8192},
  };
  for (const row_t& r : rows) {
    // The crossover is given a pointer to the row's profile, so the rows must outlive it. The
    // lengths, positions and fill checked below are read after design().
    g_t::fir_crossover_t x(&r.p);
    x.design(fs);
    for (size_t w = 0; w < r.l.size(); ++w) {
      const g_t::fir_way_t& way = *x.ways[w];
      EXPECT_EQ(way.kernel_length, r.l[w]) << r.what << ", way " << w;
      EXPECT_EQ(way.fft_size, r.m[w]) << r.what << ", way " << w;
      // Right after design each way's input position is half its own kernel, which differs between
      // ways of unequal length.
      EXPECT_EQ(way.in_pos, (r.l[w] - 1) / 2) << r.what << ", way " << w;
    }
    EXPECT_EQ(x.fill, r.latency) << r.what;
  }
}

// A period of 20 gives L = 41 and M = 256, hence 256 - 41 + 1 = 216 new frames and a latency of 20
// + 256 = 276.
TEST(fir_design, the_worked_example_gives_216_new_frames_per_fft_block) {
  const ch_div_params_t p = fir_profile(0, {{0, 2400}});
  g_t::fir_crossover_t x(&p);
  x.design(fs);
  const g_t::fir_way_t& way = *x.ways[0];
  EXPECT_EQ(way.fft_size - way.kernel_length + 1, 216);
  EXPECT_EQ(x.fill, 276);
}

TEST(fft, matches_a_direct_dft_for_every_power_of_two_up_to_4096) {
  for (int32_t n = 1; n <= 4096; n *= 2) {
    std::vector<g_t::fir_complex_t> x(n);
    uint32_t s = static_cast<uint32_t>(n);
    for (auto& v : x) {
      // Unsigned arithmetic wraps modulo 2^32, so the sequence is repeatable for each n; the
      // signed reading divided by 2^31 lies in [-1, 1).
      s = s * 1664525u + 1013904223u;
      const double re = static_cast<int32_t>(s) / 2147483648.0;
      s = s * 1664525u + 1013904223u;
      v = {re, static_cast<int32_t>(s) / 2147483648.0};
    }
    // The transform works in place, so the input is kept in x for the direct sum.
    std::vector<g_t::fir_complex_t> y = x;
    g_t::fft(y.data(), n);
    double worst = 0;
    // The direct sum costs n steps per bin, so large sizes are sampled. The odd stride reaches
    // both even and odd bins.
    for (int32_t k = 0; k < n; k += (n > 256 ? 37 : 1)) {
      long double re = 0, im = 0;
      for (int32_t t = 0; t < n; ++t) {
        // Reducing k * t modulo n leaves the root of unity unchanged and keeps the angle within
        // one turn, where it loses less precision. The negative sign and the absence of a 1 / n
        // factor fix the convention expected of fft().
        const long double a = -2 * pi * ((static_cast<int64_t>(k) * t) % n) / n;
        re += x[t].real() * std::cos(a) - x[t].imag() * std::sin(a);
        im += x[t].real() * std::sin(a) + x[t].imag() * std::cos(a);
      }
      worst = std::max(worst, std::abs(y[k] - g_t::fir_complex_t(double(re), double(im))));
    }
    // The allowed error grows with the square root of n: 4e-12 at n = 1 and 2.56e-10 at n = 4096.
    EXPECT_LT(worst, 1e-12 * std::sqrt(double(n)) * 4) << "n = " << n;
  }
}

}  // namespace
