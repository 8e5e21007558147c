// Correction-band stage: construction, coefficient slots, flushing and precision switch; processing thread.
#include "dsp/iir/eq_stage.h"

#include <cmath>

namespace g_t {

eq_stage_t::eq_stage_t() {
  // At 0 dB the shelf's numerator and denominator coincide, so the band passes its input
  // unchanged.
  design_low_shelf(192000.0, float80_t(70), float80_t(1.0 / std::sqrt(2.0)), float80_t());
}

void eq_stage_t::set_slot(int i, float80_t v) {
  c80[i] = v;
  c64[i] = static_cast<double>(v);
  c64x2[i] = d2_t::both(c64[i]);
}

void eq_stage_t::flush_tiny() {
  for (pair80_t& d : d80) flush_tiny_pair(d);
  for (d2_t& d : d64) flush_tiny_pair(d);
}

void eq_stage_t::set_precision(bool to_80) {
  // Converting when the form is unchanged would overwrite the live delay values with stale ones,
  // since a kernel updates only the form it runs in.
  if (to_80 == is_80) return;
  for (int i = 0; i < 4; ++i) {
    if (to_80)
      d80[i] = to_pair80(d64[i]);
    else
      d64[i] = to_d2(d80[i]);
  }
  is_80 = to_80;
}

}  // namespace g_t
