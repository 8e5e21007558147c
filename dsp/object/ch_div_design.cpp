// Turning the profile into coefficients, gains, delays and the crossover, on the thread that calls
// process, under the DSP lock, while every worker waits; and the crossover threads' job.
#include <cmath>

#include "dsp/object/ch_div_inner.h"
#include "dsp/iir/eq_stage.h"

namespace g_t {

namespace {

float80_t fixed(int64_t value, uint32_t digits) { return float80_t::from_fixed(value, static_cast<int32_t>(digits)); }

}  // namespace

void ch_div_inner_t::design() {
  const double fs = static_cast<double>(static_cast<uint32_t>(as_format(internal_format)->nSamplesPerSec));
  const bool is_80 = params.acc != 0;
  for (int q = 0; q < 4; ++q) {
    band_workers.divisor[q] = fixed(params.eq_hi_l.value[q], params.eq_hi_l.digits[q]);
    for (int k = 0; k < band_workers_t::bands; ++k) {
      const eq_ls_band_t& b = params.eq_ls[k];
      const uint32_t type = b.type[q];
      // Q for the shelves and the low and high passes, the bandwidth for the others.
      const bool uses_bw = type == eq_peaking || type == eq_band_pass || type == eq_notch;
      const float80_t p = uses_bw ? fixed(params.eq_ls_bw[k].value[q], params.eq_ls_bw[k].digits[q])
                                  : fixed(b.q.value[q], b.q.digits[q]);
      design_eq_band(band_workers.stages[k][q], type, fs, fixed(b.freq.value[q], b.freq.digits[q]), p,
                     fixed(b.gain.value[q], b.gain.digits[q]));
    }
    for (xover_stage_t& s : xover_stages[q]) s.set_precision(is_80);
    for (int k = 0; k < band_workers_t::bands; ++k) band_workers.stages[k][q].set_precision(is_80);
    // Thousandths of a millimetre at 340 m/s.
    delays[q] = static_cast<int32_t>(std::trunc(fs * (params.delay[q][0] * 0.001) / 340.0 / 1000.0));
    way_gain_check[q] = params.volume_f64[q];
    way_gain[q] = fixed(params.volume.value[q], params.volume.digits[q]);
  }
  const float80_t unit = float80_t(1e11);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) mix_matrix[r][c] = float80_t(params.matrix[r][c]) / unit;
  for (int j = 0; j < 2; ++j) balance[j] = fixed(params.balance.value[j], params.balance.digits[j]);
  master_gain = fixed(params.master_vol.value, params.master_vol.digits);
  design_ready = true;
}

void ch_div_inner_t::design_crossover() {
  const double fs = static_cast<double>(static_cast<uint32_t>(as_format(internal_format)->nSamplesPerSec));
  if (params.filter_type == 0 || params.filter_type == 1) {
    design_fir_crossover();
  } else if (params.filter_type == 2) {
    for (int w = 0; w < 4; ++w) {
      xover_stage_t* s = xover_stages[w];
      design_xover_section(params.lp_filter_types[w], false, fixed(params.lp_xover.value[w], params.lp_xover.digits[w]),
                           fixed(params.lp_q.value[w], params.lp_q.digits[w]), fs, s[1], s[3]);
      design_xover_section(params.hp_filter_types[w], true, fixed(params.hp_xover.value[w], params.hp_xover.digits[w]),
                           fixed(params.hp_q.value[w], params.hp_q.digits[w]), fs, s[0], s[2]);
    }
  }
  xover_ready = true;
}

void ch_div_inner_t::apply_crossover(int32_t w) {
  const int32_t n = xover_block.frames;
  const int32_t* in = xover_block.samples;
  frame80_t* block = way_buffers[w].data();
  xover_stage_t* s = xover_stages[w];
  const float80_t c = float80_t(sample_unit);
  // In 64-bit form each section takes the frames rounded to doubles and gives doubles back, so the way's
  // sections run one after another on doubles, and the mix widens the result as it reads it.
  way_in_doubles[w] = false;
  if (!s[0].is_80 && !s[1].is_80 && !s[2].is_80 && !s[3].is_80) {
    xover_chain64_t chain;
    if (params.hp_enable[w]) chain.add_section(params.hp_filter_types[w], params.hp_option[w] != 0, s[0], s[2]);
    if (params.lp_enable[w]) chain.add_section(params.lp_filter_types[w], params.lp_option[w] != 0, s[1], s[3]);
    if (chain.count > 0) {
      d2_t* x = way_blocks64[w].data();
      for (int32_t k = 0; k < n; ++k)
        x[k] = d2_t{{static_cast<double>(float80_t(in[2 * k]) * c), static_cast<double>(float80_t(in[2 * k + 1]) * c)}};
      chain.run(x, n);
      way_in_doubles[w] = true;
      return;
    }
  }
  for (int32_t k = 0; k < n; ++k) block[k] = frame80_t{float80_t(in[2 * k]) * c, float80_t(in[2 * k + 1]) * c};
  // High-passed at the way's lower crossover point, then low-passed at its upper one.
  if (params.hp_enable[w]) run_xover_section(params.hp_filter_types[w], params.hp_option[w] != 0, s[0], s[2], block, n);
  if (params.lp_enable[w]) run_xover_section(params.lp_filter_types[w], params.lp_option[w] != 0, s[1], s[3], block, n);
}

}  // namespace g_t
