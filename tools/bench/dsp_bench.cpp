// Benchmark: a 4-way Linkwitz-Riley 4th-order crossover with 8 correction bands per output pair over 60 s of
// 48 kHz stereo, in each precision, plain and compensated; prints the real-time factor. One thread. Then the
// whole DSP object on the same load (dsp_bench_pipeline.cpp).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dsp/iir/eq_stage.h"
#include "dsp/iir/xover_stage.h"
#include "tools/bench/bench_clock.h"

namespace {

using g_t::float80_t;
using g_t::frame80_t;

constexpr double fs = 48000.0;
constexpr int seconds = 60;
constexpr int block = 2048;
constexpr int ways = 4;
constexpr int bands = 8;
constexpr int ring_size = 8192;
const double crossover_hz[ways - 1] = {120.0, 1000.0, 5000.0};

struct band_t {
  uint32_t type;
  double f0, p, gain_db;
};
// A spread of every band type, as a room correction might use them.
const band_t band_plan[bands] = {
    {g_t::eq_low_shelf, 80, 0.7, 3},   {g_t::eq_peaking, 250, 1.0, -4},     {g_t::eq_peaking, 1200, 0.5, 2},
    {g_t::eq_notch, 3150, 0.2, 0},     {g_t::eq_high_shelf, 8000, 0.7, -2}, {g_t::eq_band_pass, 500, 6, 0},
    {g_t::eq_low_pass, 20000, 0.7, 0}, {g_t::eq_high_pass, 20, 0.7, 0},
};

struct way_t {
  g_t::xover_stage_t hp1, hp2, lp1, lp2;
  bool has_hp, has_lp;
  std::vector<frame80_t> buffer = std::vector<frame80_t>(block);
};

struct output_t {
  g_t::eq_stage_t stage[bands];
  std::vector<frame80_t> ring = std::vector<frame80_t>(ring_size);
  int32_t start = 0;
};

// The whole chain for one precision and summation: designed once, then run over the audio block by block.
struct chain_t {
  way_t way[ways];
  output_t out[ways];
  bool comp;

  chain_t(bool is_80, bool compensated) : comp(compensated) {
    for (int w = 0; w < ways; ++w) {
      way_t& x = way[w];
      x.has_hp = w > 0;
      x.has_lp = w < ways - 1;
      if (x.has_hp)
        g_t::design_xover_section(g_t::xover_lr4, true, float80_t(crossover_hz[w - 1]), float80_t(), fs,
                                  x.hp1, x.hp2);
      if (x.has_lp)
        g_t::design_xover_section(g_t::xover_lr4, false, float80_t(crossover_hz[w]), float80_t(), fs, x.lp1,
                                  x.lp2);
      for (auto* s : {&x.hp1, &x.hp2, &x.lp1, &x.lp2}) s->set_precision(is_80);
      for (int k = 0; k < bands; ++k) {
        const band_t& b = band_plan[k];
        g_t::design_eq_band(out[w].stage[k], b.type, fs, float80_t(b.f0), float80_t(b.p),
                            float80_t(b.gain_db));
        out[w].stage[k].set_precision(is_80);
      }
    }
  }

  void run_block(const frame80_t* in, int32_t n) {
    for (int w = 0; w < ways; ++w) {
      way_t& x = way[w];
      std::copy(in, in + n, x.buffer.begin());
      if (x.has_hp) g_t::run_xover_section(g_t::xover_lr4, comp, x.hp1, x.hp2, x.buffer.data(), n);
      if (x.has_lp) g_t::run_xover_section(g_t::xover_lr4, comp, x.lp1, x.lp2, x.buffer.data(), n);
      // Way w feeds output pair w; the ring wraps as a delay line's would.
      output_t& o = out[w];
      for (int32_t i = 0; i < n; ++i) o.ring[(o.start + i) % ring_size] = x.buffer[i];
      for (int k = 0; k < bands; ++k)
        g_t::run_eq_band(o.stage[k], band_plan[k].type, comp, o.ring.data(), o.start, ring_size, n);
      o.start = (o.start + n) % ring_size;
    }
  }

  double checksum() const {
    double sum = 0;
    for (const output_t& o : out)
      for (const frame80_t& f : o.ring) sum += static_cast<double>(f.l) + static_cast<double>(f.r);
    return sum;
  }
};

// One second of noise, looped.
std::vector<frame80_t> make_input() {
  std::vector<frame80_t> v(static_cast<size_t>(fs));
  uint32_t s = 1;
  for (frame80_t& f : v) {
    s = s * 1664525u + 1013904223u;
    f.l = float80_t(static_cast<int32_t>(s) / 4294967296.0);
    s = s * 1664525u + 1013904223u;
    f.r = float80_t(static_cast<int32_t>(s) / 4294967296.0);
  }
  return v;
}

}  // namespace

void run_pipeline_bench();

int wmain() {
  const std::vector<frame80_t> input = make_input();
  const int32_t total = seconds * static_cast<int32_t>(fs);
  std::printf(
      "4-way Linkwitz-Riley 4th order + %d correction bands per output pair, %d s of 48 kHz stereo, "
      "blocks of %d frames, one thread\n",
      bands, seconds, block);
  for (bool is_80 : {false, true}) {
    for (bool comp : {false, true}) {
      chain_t chain(is_80, comp);
      const double t0 = now_seconds();
      for (int32_t done = 0; done < total;) {
        const int32_t pos = done % static_cast<int32_t>(input.size());
        // Whole seconds: a block never runs past the end of the looped input or of the total.
        const int32_t n = std::min<int32_t>(block, static_cast<int32_t>(input.size()) - pos);
        chain.run_block(input.data() + pos, n);
        done += n;
      }
      const double elapsed = now_seconds() - t0;
      std::printf("%s %-11s  %7.3f s  real-time factor %7.1f  (checksum %.6g)\n", is_80 ? "80bit" : "64bit",
                  comp ? "compensated" : "plain", elapsed, seconds / elapsed, chain.checksum());
    }
  }
  run_pipeline_bench();
  return 0;
}
