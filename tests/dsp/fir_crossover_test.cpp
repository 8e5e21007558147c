// Tests of the FIR path as a whole: linked ways summing to the delayed input, silenced and passing
// edges at half the rate, and the latency against an impulse; test thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "fir_test_support.h"

namespace {

using namespace fir_test;

// The input frame t delayed by `latency`, as the history holds it.
fir_frame_t delayed(const std::vector<int32_t>& in, int32_t latency, int32_t t) {
  const int32_t src = t - latency;
  if (src < 0 || src >= static_cast<int32_t>(in.size() / 2)) return {0.0, 0.0};
  return {in[2 * src] * g_t::fir_sample_scale, in[2 * src + 1] * g_t::fir_sample_scale};
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<int32_t> impulse_samples(int32_t frames, int32_t at, int32_t value) {
  std::vector<int32_t> v(2 * static_cast<size_t>(frames));
  v[2 * at] = value;
  v[2 * at + 1] = -value;
  return v;
}

const std::vector<int32_t> uneven_blocks{480, 1, 999, 64};

TEST(fir_linked_two_way, sums_to_the_delayed_impulse_bit_for_bit) {
  for (uint32_t type : {0u, 1u}) {
    const ch_div_params_t p = fir_profile(type, {{0, 1000}, {1000, 0}}, {1, 0, 0});
    const std::vector<int32_t> in = impulse_samples(3000, 100, 1 << 30);
    const run_t r = run_blocks(p, in, uneven_blocks);
    for (int32_t t = 0; t < 3000; ++t) {
      const fir_frame_t d = delayed(in, r.latency, t), lo = r.ways[0][t], hi = r.ways[1][t];
      ASSERT_TRUE(same_bits(lo.l + hi.l, d.l) && same_bits(lo.r + hi.r, d.r))
          << "type " << type << " frame " << t;
    }
  }
}

// On noise the bottom way is, bit for bit, the delayed input minus the top way; adding the two back
// gives the input within the one rounding of that subtraction.
TEST(fir_linked_two_way, bottom_way_is_the_delayed_input_minus_the_top_way) {
  const ch_div_params_t p = fir_profile(0, {{0, 1000}, {1000, 0}}, {1, 0, 0});
  const std::vector<int32_t> in = noise_samples(5000);
  const run_t r = run_blocks(p, in, uneven_blocks);
  int32_t exact = 0;
  for (int32_t t = 0; t < 5000; ++t) {
    const fir_frame_t d = delayed(in, r.latency, t), lo = r.ways[0][t], hi = r.ways[1][t];
    ASSERT_TRUE(same_bits(lo.l, d.l - hi.l) && same_bits(lo.r, d.r - hi.r)) << t;
    for (auto [a, b, x] : {std::tuple{lo.l, hi.l, d.l}, std::tuple{lo.r, hi.r, d.r}}) {
      const long double error = (static_cast<long double>(a) + b) - x;
      ASSERT_LE(std::fabs(error), std::ldexp(1.0L, std::ilogb(a) - 53)) << t;
      exact += error == 0;
    }
  }
  EXPECT_GT(exact, 0);
}

TEST(fir_linked_ways, four_linked_ways_sum_to_the_delayed_input) {
  for (uint32_t type : {0u, 1u}) {
    const ch_div_params_t p = fir_profile(type, {{0, 100}, {100, 800}, {800, 5000}, {5000, 0}}, {1, 1, 1});
    const std::vector<int32_t> in = noise_samples(30000);
    const run_t r = run_blocks(p, in, uneven_blocks);
    double worst = 0;
    for (int32_t t = 0; t < 30000; ++t) {
      const fir_frame_t d = delayed(in, r.latency, t);
      double l = 0, rr = 0;
      for (int w = 0; w < 4; ++w) l += r.ways[w][t].l, rr += r.ways[w][t].r;
      worst = std::max({worst, std::fabs(l - d.l), std::fabs(rr - d.r)});
    }
    EXPECT_LT(worst, 1e-12) << "type " << type;
  }
}

TEST(fir_edges, a_high_pass_at_or_above_half_the_rate_silences_the_way) {
  for (double f : {24000.0, 24000.5, 30000.0, 96000.0}) {
    const ch_div_params_t p = fir_profile(0, {{0, 1000}, {f, 0}}, {0, 0, 0});
    const run_t r = run_blocks(p, noise_samples(4000), uneven_blocks);
    for (const fir_frame_t& o : r.ways[1]) ASSERT_TRUE(o.l == 0.0 && o.r == 0.0) << f;
  }
}

TEST(fir_edges, a_low_pass_at_or_above_half_the_rate_passes_the_way_in_step_with_the_others) {
  for (double f : {24000.0, 30000.0, 96000.0}) {
    const ch_div_params_t p = fir_profile(0, {{0, f}, {0, 1000}}, {0, 0, 0});
    const std::vector<int32_t> in = noise_samples(4000);
    const run_t r = run_blocks(p, in, uneven_blocks);
    for (int32_t t = 0; t < 4000; ++t) {
      const fir_frame_t d = delayed(in, r.latency, t);
      ASSERT_NEAR(r.ways[0][t].l, d.l, 1e-13) << f << " Hz, frame " << t;
      ASSERT_NEAR(r.ways[0][t].r, d.r, 1e-13) << f << " Hz, frame " << t;
    }
  }
}

// The frame about which a way's response is symmetric: the delay that the way adds. Windows without
// signal take no part.
size_t centre_of_symmetry(const std::vector<fir_frame_t>& o) {
  const size_t reach = 300;
  size_t best = 0;
  double best_asymmetry = INFINITY;
  for (size_t t = reach; t + reach < o.size(); ++t) {
    double a = 0, e = std::fabs(o[t].l);
    for (size_t i = 1; i < reach; ++i) {
      a += std::fabs(o[t + i].l - o[t - i].l);
      e += std::fabs(o[t + i].l) + std::fabs(o[t - i].l);
    }
    if (e > 0 && a / e < best_asymmetry) best_asymmetry = a / e, best = t;
  }
  return best;
}

// Every way of a profile is symmetric about the frame `fill` frames after an impulse.
TEST(fir_latency, the_reported_latency_equals_the_delay_measured_on_an_impulse) {
  struct row_t {
    const char* what;
    ch_div_params_t p;
    int32_t latency;
  } rows[] = {
      {"low-pass 2400 Hz", fir_profile(0, {{0, 2400}}), 276},
      {"no filtering", fir_profile(1, {{0, 0}}), 4},
      {"ways of different lengths", fir_profile(0, {{0, 150}, {150, 2400}, {2400, 0}}), 340 + 4096},
      {"four linked spline ways", fir_profile(1, {{0, 100}, {100, 800}, {800, 5000}, {5000, 0}}, {1, 1, 1}),
       549 + 8192},
      {"linked two-way", fir_profile(0, {{0, 1000}, {1000, 0}}, {1, 0, 0}), 560},
      {"low-pass at half the rate beside a low-pass", fir_profile(0, {{0, 24000}, {0, 1000}}), 48 + 512},
  };
  const int32_t at = 400;
  for (const row_t& row : rows) {
    const std::vector<int32_t> in = impulse_samples(row.latency + 2000, at, 1 << 30);
    const run_t r = run_blocks(row.p, in, uneven_blocks);
    EXPECT_EQ(r.latency, row.latency) << row.what;
    for (size_t w = 0; w < r.ways.size(); ++w)
      EXPECT_EQ(centre_of_symmetry(r.ways[w]), static_cast<size_t>(row.latency + at))
          << row.what << ", way " << w;
  }
}

}  // namespace
