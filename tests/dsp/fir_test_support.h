// Shared helpers of the FIR crossover tests: profiles, a block runner and reference kernels; test thread.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "dsp/fir/fir_crossover.h"

namespace fir_test {

using g_t::fir_frame_t;

constexpr double pi = 3.14159265358979323846;
constexpr double fs = 48000.0;

// One way's sides: a disabled side is 0 Hz.
struct way_spec_t {
  double hp_hz;
  double lp_hz;
};

// A FIR profile with the given ways (0 Hz = side disabled) and links.
inline ch_div_params_t fir_profile(uint32_t type, std::vector<way_spec_t> ways,
                                   std::vector<uint32_t> links = {0, 0, 0}) {
  ch_div_params_t p;
  p.filter_type = type;
  p.ways = static_cast<uint32_t>(ways.size());
  for (size_t w = 0; w < 4; ++w) {
    const way_spec_t s = w < ways.size() ? ways[w] : way_spec_t{0, 0};
    p.hp_enable[w] = s.hp_hz != 0;
    p.lp_enable[w] = s.lp_hz != 0;
    p.hp_xover_f64[w] = s.hp_hz;
    p.lp_xover_f64[w] = s.lp_hz;
  }
  for (size_t j = 0; j < 3; ++j) p.link[j] = j < links.size() ? links[j] : 0;
  return p;
}

// A frequency whose period rule gives exactly k (k above 200 a multiple of four).
inline double hz_for_period(int64_t k) { return fs / (k + 0.5); }

// Deterministic stereo noise of 32-bit samples, interleaved.
inline std::vector<int32_t> noise_samples(int32_t frames, uint32_t seed = 7) {
  std::vector<int32_t> v(2 * static_cast<size_t>(frames));
  uint32_t s = seed;
  for (int32_t& x : v) {
    s = s * 1664525u + 1013904223u;
    x = static_cast<int32_t>(s);
  }
  return v;
}

// Every way's output stream of a crossover run over `samples` in blocks of the given sizes (cycled),
// convolving the ways one after another on this thread. The design runs before the first block.
struct run_t {
  std::vector<std::vector<fir_frame_t>> ways;
  int32_t latency = 0;
};
inline run_t run_blocks(const ch_div_params_t& p, const std::vector<int32_t>& samples,
                        const std::vector<int32_t>& block_sizes) {
  g_t::fir_crossover_t x(&p);
  x.design(fs);
  run_t r;
  r.latency = x.fill;
  r.ways.resize(x.way_count());
  const int32_t total = static_cast<int32_t>(samples.size() / 2);
  for (int32_t done = 0, b = 0; done < total; ++b) {
    const int32_t n = std::min(block_sizes[b % block_sizes.size()], total - done);
    x.begin_block(samples.data() + 2 * done, n);
    for (int32_t w = 0; w < x.way_count(); ++w) x.convolve(w);
    x.finish_block(n);
    for (int32_t w = 0; w < x.way_count(); ++w)
      r.ways[w].insert(r.ways[w].end(), x.way_output(w), x.way_output(w) + n);
    x.consume(n);
    done += n;
  }
  return r;
}

// Reference kernels, written out from their formulas in long double.
using taps_t = std::vector<long double>;

inline taps_t low_pass_taps(uint32_t type, int64_t k) {
  taps_t h(2 * k + 1);
  const long double c = 2.0L / k;
  h[k] = c;
  for (int64_t i = 1; i <= k; ++i) {
    long double v;
    if (type == 1) {
      const long double t = 2.0L * i / k;
      v = c * (t < 0.5L   ? (4 - 7 * t * t) / 4
               : t < 1    ? (5 * t * t - 12 * t + 7) / 4
               : t < 1.5L ? (3 * t * t - 8 * t + 5) / 4
                          : (4 * t - t * t - 4) / 4);
    } else {
      v = i < k ? std::sin(2 * pi * i / k) / (pi * i) : 0.0L;
    }
    h[k + i] = h[k - i] = v;
  }
  return h;
}
inline taps_t high_pass_taps(uint32_t type, int64_t k) {
  taps_t h = low_pass_taps(type, k);
  for (auto& v : h) v = -v;
  h[k] += 1;
  return h;
}
inline taps_t delay_taps(int64_t k) {
  taps_t h(2 * k + 1);
  h[k] = 1;
  return h;
}
inline taps_t convolve_taps(const taps_t& a, const taps_t& b) {
  taps_t c(a.size() + b.size() - 1);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return c;
}

// Output frame t of a centred kernel h over the input delayed by `latency` frames, one channel.
inline long double filtered_at(const taps_t& h, const std::vector<int32_t>& samples, int32_t latency,
                               int32_t t, int channel) {
  const int64_t centre = (static_cast<int64_t>(h.size()) - 1) / 2;
  const int64_t frames = static_cast<int64_t>(samples.size() / 2);
  long double sum = 0;
  for (int64_t j = 0; j < static_cast<int64_t>(h.size()); ++j) {
    const int64_t src = t + centre - j - latency;
    if (src >= 0 && src < frames) sum += h[j] * (samples[2 * src + channel] * g_t::fir_sample_scale);
  }
  return sum;
}

}  // namespace fir_test
