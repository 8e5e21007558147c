// The benchmarks' 4-way crossover profile. Any thread.
#include "tools/bench/bench_profile.h"

namespace {

constexpr int64_t e14 = 100'000'000'000'000, e16 = 10'000'000'000'000'000, e18 = 1'000'000'000'000'000'000;

// Band types, frequencies, Q or bandwidth and gains per band, the same for every output pair.
struct band_t {
  uint32_t type;
  int64_t hz;
  // Scaled by 10^18, so 7 * e18 / 10 is 0.7; multiplying first stays exact, and 7 * 10^18 still
  // fits in int64_t.
  int64_t p_e18;
  int64_t gain_db;
};
const band_t bands[8] = {
    {1, 80, 7 * e18 / 10, 3},   {3, 250, e18, -4},      {3, 1200, e18 / 2, 2},    {5, 3150, e18 / 5, 0},
    {2, 8000, 7 * e18 / 10, -2}, {4, 500, 6 * e18, 0}, {6, 20000, 7 * e18 / 10, 0}, {7, 20, 7 * e18 / 10, 0},
};

}  // namespace

// Only the sample rate varies; fields not set here, such as the output device, keep their defaults
// for the caller to fill in.
ch_div_params_t four_way_bench_profile(uint32_t rate) {
  ch_div_params_t p;
  p.ways = 4;
  p.bits = 24;
  p.out_samp = rate;
  p.filter_type = 2;
  p.acc = 1;
  for (auto& m : p.mask) m = 1;
  const int64_t edges[3] = {120, 1000, 5000};
  for (int w = 0; w < 4; ++w) {
    p.lp_filter_types[w] = p.hp_filter_types[w] = 5;
    p.hp_enable[w] = w > 0;
    p.lp_enable[w] = w < 3;
    // Neighbouring ways share an edge: way 0's low-pass and way 1's high-pass are both 120 Hz,
    // stored as 120 * 10^14 with 14 digits. The outer 20 and 20000 belong to filters disabled
    // above.
    p.hp_xover.value[w] = (w > 0 ? edges[w - 1] : 20) * e14;
    p.lp_xover.value[w] = (w < 3 ? edges[w] : 20000) * e14;
    p.hp_xover.digits[w] = p.lp_xover.digits[w] = 14;
  }
  for (int k = 0; k < 8; ++k)
    for (int q = 0; q < 4; ++q) {
      p.eq_ls[k].type[q] = bands[k].type;
      p.eq_ls[k].freq.value[q] = bands[k].hz * e16;
      p.eq_ls[k].freq.digits[q] = 16;
      // Q and bandwidth receive the same number, so the table needs one column for both.
      p.eq_ls[k].q.value[q] = p.eq_ls_bw[k].value[q] = bands[k].p_e18;
      p.eq_ls[k].q.digits[q] = p.eq_ls_bw[k].digits[q] = 18;
      p.eq_ls[k].gain.value[q] = bands[k].gain_db * e18;
      p.eq_ls[k].gain.digits[q] = 18;
    }
  return p;
}
