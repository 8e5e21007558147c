// Shared pieces of the DSP object tests: an exact stand-in converter, profiles, block drivers and readers
// of the extended output; test thread.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "dsp/object/ch_div_inner.h"
#include "dsp/object/identity_converter.h"
#include "dsp/object/wave_format.h"

namespace dsp_test {

inline std::unique_ptr<g_t::ch_div_inner_t> make_dsp(int32_t pool_workers = 0) {
  return std::make_unique<g_t::ch_div_inner_t>(g_t::make_identity_converter, pool_workers);
}

// Stereo 32-bit PCM at the rate, the input format of the identity converter.
inline g_t::wave_format_t stereo32(uint32_t rate) { return g_t::make_internal_format(rate); }

constexpr int64_t e11 = 100'000'000'000;
constexpr int64_t e18 = 1'000'000'000'000'000'000;

// An IIR profile at 48 kHz, 16-bit, output pairs 0..pairs-1 enabled, identity matrix, no bands.
inline ch_div_params_t base_profile(uint32_t ways, int pairs = 4) {
  ch_div_params_t p;
  p.out_samp = 48000;
  p.ways = ways;
  p.filter_type = 2;
  for (int c = 0; c < 8; ++c) p.mask[c] = c < 2 * pairs;
  return p;
}

// Ways that pass the signal unchanged: every section disabled.
inline ch_div_params_t flat_profile(uint32_t ways, int pairs = 4) {
  ch_div_params_t p = base_profile(ways, pairs);
  for (int w = 0; w < 4; ++w) p.lp_enable[w] = p.hp_enable[w] = 0;
  return p;
}

// A 3-way Linkwitz-Riley 4th-order split at f1 and f2 Hz.
inline ch_div_params_t lr4_3way(int64_t f1, int64_t f2) {
  ch_div_params_t p = base_profile(3);
  const int64_t e14 = 100'000'000'000'000;
  for (int w = 0; w < 4; ++w) p.lp_filter_types[w] = p.hp_filter_types[w] = 5;
  const uint32_t lp_on[4] = {1, 1, 0, 0}, hp_on[4] = {0, 1, 1, 0};
  const int64_t lp[4] = {f1, f2, 20000, 20000}, hp[4] = {50, f1, f2, 10000};
  for (int w = 0; w < 4; ++w) {
    p.lp_enable[w] = lp_on[w];
    p.hp_enable[w] = hp_on[w];
    p.lp_xover.value[w] = lp[w] * e14;
    p.hp_xover.value[w] = hp[w] * e14;
    p.lp_xover.digits[w] = p.hp_xover.digits[w] = 14;
  }
  return p;
}

// A DSP object set up with the profile (set_params, update_formats).
inline std::unique_ptr<g_t::ch_div_inner_t> prepared(const ch_div_params_t& p, int32_t pool_workers = 0) {
  auto dsp = make_dsp(pool_workers);
  dsp->set_params(p);
  dsp->update_formats();
  return dsp;
}

// Interleaved stereo 32-bit samples.
using pcm_t = std::vector<int32_t>;

inline pcm_t stereo_impulse(int frames, int32_t value = 2147483647) {
  pcm_t v(2 * size_t(frames), 0);
  v[0] = v[1] = value;
  return v;
}

inline pcm_t stereo_noise(int frames, uint32_t seed = 7) {
  pcm_t v(2 * size_t(frames));
  uint32_t s = seed;
  for (auto& x : v) {
    s = s * 1664525u + 1013904223u;
    x = static_cast<int32_t>(s) / 4;  // a quarter of full scale
  }
  return v;
}

// Runs `pcm` through in blocks of the given sizes (the last repeated), collecting the output bytes.
inline std::vector<uint8_t> run_blocks(g_t::ch_div_inner_t& dsp, const pcm_t& pcm, bool direct,
                                       std::vector<int> sizes = {1024}) {
  const g_t::wave_format_t f = stereo32(48000);
  std::vector<uint8_t> all;
  size_t frame = 0, i = 0;
  const size_t frames = pcm.size() / 2;
  while (frame < frames) {
    const size_t n = std::min<size_t>(frames - frame, size_t(sizes[std::min(i, sizes.size() - 1)]));
    ++i;
    std::vector<uint8_t> out =
        dsp.process(g_t::as_format(f), pcm.data() + 2 * frame, static_cast<uint32_t>(n * 8), direct);
    all.insert(all.end(), out.begin(), out.end());
    frame += n;
  }
  return all;
}

// Channel `o` of extended output with `channels` per frame.
inline std::vector<long double> channel80(const std::vector<uint8_t>& bytes, int channels, int o) {
  const size_t frames = bytes.size() / (12 * size_t(channels));
  std::vector<long double> v(frames);
  for (size_t k = 0; k < frames; ++k) {
    long double x = 0;
    std::memcpy(&x, bytes.data() + (k * channels + o) * 12, 10);
    v[k] = x;
  }
  return v;
}

}  // namespace dsp_test
