// One block through the DSP object: conversion, crossover, mix into the delay rings, bands and overshoot,
// output and levels. On the caller's thread under the DSP lock; the forks run on the worker sets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/cs.h"
#include "dsp/ch_div_inner.h"
#include "dsp/quantiser.h"

namespace g_t {

namespace {

// 1 / 2147483647 to 12 digits: full scale maps to about +-1.
constexpr double sample_unit = 4.65661287524e-10;

}  // namespace

std::vector<uint8_t> ch_div_inner_t::process(const WAVEFORMATEX* format, const void* data, uint32_t bytes,
                                             bool direct) {
  std::vector<uint8_t> result;
  process(format, data, bytes, direct, result);
  return result;
}

void ch_div_inner_t::process(const WAVEFORMATEX* format, const void* data, uint32_t bytes, bool direct,
                             std::vector<uint8_t>& result) {
  result.clear();
  lock_t held(&lock);
  set_x87_environment();
  if (format && !same_format(in_format, format)) {
    in_format = copy_format(format);
    xover_ready = false;
    design_ready = false;
    resampler.reset();
  }
  if (in_format.empty() || internal_format.empty()) return;
  if (!resampler) {
    resampler = make_converter();
    converter_ok = resampler->set_types(as_format(in_format), as_format(internal_format));
  }
  // A format the converter refused gives empty blocks until the next format comes.
  if (!converter_ok) return;
  if (!design_ready) design();
  if (!xover_ready) design_crossover();

  resampler->process(data, bytes, converted);
  const int32_t n = static_cast<int32_t>(converted.size() / 8);
  if (n == 0) {
    if (levels_reset) {
      for (volatile double& l : levels) l = 0;
      levels_reset = false;
    }
    return;
  }
  const int32_t channels = out_channels;
  const uint32_t bits = params.bits;
  result.assign(size_t(n) * channels * (direct ? 12 : bits / 8), 0);

  int32_t dmax = 0;
  for (int32_t d : delays) dmax = std::max(dmax, d);
  delay_lines.grow(n + dmax);
  const int32_t m = delay_lines.size();
  for (int32_t q = 0; q < 4; ++q) delay_lines.clear(q, delay_lines.pos + delays[q], n);

  const int32_t* samples = reinterpret_cast<const int32_t*>(converted.data());
  const int32_t ways = static_cast<int32_t>(params.ways);
  if (params.filter_type == 2) {
    const float80_t c = float80_t(sample_unit);
    for (auto& b : way_buffers)
      if (static_cast<int32_t>(b.size()) < n) b.resize(n);
    frame80_t* way0 = way_buffers[0].data();
    for (int32_t k = 0; k < n; ++k) {
      way0[k].l = float80_t(samples[2 * k]) * c;
      way0[k].r = float80_t(samples[2 * k + 1]) * c;
    }
    for (int32_t w = 1; w < 4; ++w) {
      if (w < ways)
        std::copy(way0, way0 + n, way_buffers[w].begin());
      else
        std::fill(way_buffers[w].begin(), way_buffers[w].begin() + n, frame80_t{});
    }
    xover_workers.run(ways, n);
    mix_iir(n);
  } else if (params.filter_type == 0 || params.filter_type == 1) {
    run_fir_crossover(samples, n);
  }

  for (int32_t q = 0; q < 4; ++q) {
    bool used = false;
    for (int32_t r = 0; r < 8; ++r) used |= mix_matrix[r][2 * q] != float80_t(0) || mix_matrix[r][2 * q + 1] != float80_t(0);
    used_pairs[q] = used;
  }
  frame80_t* rings[4];
  for (int32_t q = 0; q < 4; ++q) rings[q] = delay_lines.ring[q].data();
  band_workers.run(rings, delay_lines.pos, m, n, channels / 2);

  write_output(n, direct, result);
  const int32_t old_pos = delay_lines.pos;
  delay_lines.pos = (old_pos + n) % m;
  meter(old_pos, n);
}

template <class add_t>
void ch_div_inner_t::for_each_route(add_t add) {
  const int32_t m = delay_lines.size();
  const int32_t ways = static_cast<int32_t>(params.ways);
  for (int32_t q = 0; q < 4; ++q) {
    frame80_t* ring = delay_lines.ring[q].data();
    const int32_t start = (delay_lines.pos + delays[q]) % m;
    for (int32_t j = 0; j < 2; ++j)
      for (int32_t w = 0; w < ways; ++w)
        for (int32_t s = 0; s < 2; ++s) {
          const int32_t r = 2 * w + s, c = 2 * q + j;
          if (mix_matrix[r][c] == float80_t(0) || way_gain_check[w] == 0.0) continue;
          const float80_t g = params.invs[w] ? -way_gain[w] : way_gain[w];
          add(ring, start, m, w, s, j, g, mix_matrix[r][c]);
        }
  }
}

void ch_div_inner_t::mix_iir(int32_t n) {
  for_each_route([&](frame80_t* ring, int32_t t, int32_t m, int32_t w, int32_t s, int32_t j, float80_t g,
                     float80_t entry) {
    const float80_t coefficient = ((g * master_gain) * entry) * balance[j];
    const frame80_t* x = way_buffers[w].data();
    for (int32_t k = 0; k < n; ++k) {
      float80_t& target = j ? ring[t].r : ring[t].l;
      target = target + coefficient * (s ? x[k].r : x[k].l);
      if (++t == m) t = 0;
    }
  });
}

void ch_div_inner_t::mix_fir(const double* const* way_out, int32_t n) {
  for_each_route([&](frame80_t* ring, int32_t t, int32_t m, int32_t w, int32_t s, int32_t j, float80_t g,
                     float80_t entry) {
    const double* x = way_out[w];
    for (int32_t k = 0; k < n; ++k) {
      float80_t& target = j ? ring[t].r : ring[t].l;
      // Multiplied in this order for every frame, as the FIR way's double output comes.
      target = target + ((((float80_t(x[2 * k + s]) * g) * master_gain) * entry) * balance[j]);
      if (++t == m) t = 0;
    }
  });
}

void ch_div_inner_t::write_output(int32_t n, bool direct, std::vector<uint8_t>& result) {
  const int32_t channels = out_channels;
  const int32_t m = delay_lines.size();
  const int32_t scale = quantiser_scale(params.bits);
  const int32_t size = static_cast<int32_t>(params.bits / 8);
  uint8_t* out = result.data();
  int32_t pos = delay_lines.pos;
  for (int32_t k = 0; k < n; ++k) {
    for (int32_t o = 0; o < channels; ++o) {
      const frame80_t& f = delay_lines.ring[o / 2][pos];
      const float80_t x = (o & 1) ? f.r : f.l;
      if (direct) {
        std::memcpy(out + (size_t(k) * channels + o) * 12, &x.v, 10);
        continue;
      }
      if (scale == 0) continue;
      const int32_t i = quantise_sample(static_cast<double>(x), scale, clip_gain, quant_error[o]);
      const uint32_t u = static_cast<uint32_t>(i);
      uint8_t* p = out + (size_t(k) * channels + o) * size;
      for (int32_t b = 0; b < size; ++b) p[b] = static_cast<uint8_t>(u >> (8 * b));
    }
    if (++pos == m) pos = 0;
  }
}

void ch_div_inner_t::meter(int32_t old_pos, int32_t n) {
  if (levels_reset) {
    for (volatile double& l : levels) l = 0;
    levels_reset = false;
  }
  const int32_t m = delay_lines.size();
  for (int32_t k = 0; k < n; k += 16) {
    const int32_t p = (old_pos + k) % m;
    for (int32_t q = 0; q < 4; ++q) {
      const frame80_t& f = delay_lines.ring[q][p];
      const double l = std::fabs(static_cast<double>(f.l)), r = std::fabs(static_cast<double>(f.r));
      if (l > levels[2 * q]) levels[2 * q] = l;
      if (r > levels[2 * q + 1]) levels[2 * q + 1] = r;
    }
  }
}

}  // namespace g_t
