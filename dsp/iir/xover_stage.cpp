// Crossover section designs, precision switch and flushing; processing thread, between blocks.
#include "dsp/iir/xover_stage.h"

namespace g_t {

namespace {

// Turns a cutoff, Q and sample rate into normalised coefficients for one section, and looks after
// its filter state. Each design loads the x87 control word first, computes in extended precision
// and ends in set_coefficients, which fills every form the kernels read. Only the state form
// selected by is_80 is live.
const float80_t one(1);
const float80_t two(2);

// Angular frequency, sine and cosine of a second-order design: w0 = ((2 pi) f) / fs.
struct angle_t {
  float80_t s, c;
  angle_t(float80_t f, double fs) {
    const float80_t w0 = ((two * pi80()) * f) / float80_t(fs);
    s = sin80(w0);
    c = cos80(w0);
  }
};

}  // namespace

xover_stage_t::xover_stage_t() { design_lp2(float80_t(100), float80_t(0.5), 192000.0); }

float80_t xover_q_sqrt1_2() {
  // Callers evaluate this as a design's argument, before that design loads the control word
  // itself.
  set_x87_environment();
  return one / sqrt80(two);
}

void xover_stage_t::set_coefficients(float80_t nb0, float80_t nb1, float80_t nb2, float80_t na1,
                                     float80_t na2) {
  b0_80 = nb0, b1_80 = nb1, b2_80 = nb2, a1_80 = na1, a2_80 = na2;
  b0 = static_cast<double>(nb0), b1 = static_cast<double>(nb1), b2 = static_cast<double>(nb2);
  a1 = static_cast<double>(na1), a2 = static_cast<double>(na2);
  b0_2 = d2_t::both(b0), b1_2 = d2_t::both(b1), b2_2 = d2_t::both(b2);
  a1_2 = d2_t::both(a1), a2_2 = d2_t::both(a2);
}

void xover_stage_t::design_lp2(float80_t f, float80_t q, double fs) {
  set_x87_environment();
  const angle_t w(f, fs);
  const float80_t alpha = w.s / (two * q);
  const float80_t n = one + alpha;
  const float80_t h = (one - w.c) / two;
  // Dividing by n makes the y coefficient 1. At DC, b0 + b1 + b2 and 1 + a1 + a2 both equal 2(1 -
  // cos w0) / n, so the gain is 1.
  set_coefficients(h / n, (one - w.c) / n, h / n, (-two * w.c) / n, (one - alpha) / n);
}

void xover_stage_t::design_hp2(float80_t f, float80_t q, double fs) {
  set_x87_environment();
  const angle_t w(f, fs);
  const float80_t alpha = w.s / (two * q);
  const float80_t n = one + alpha;
  const float80_t h = (one + w.c) / two;
  set_coefficients(h / n, (-one - w.c) / n, h / n, (-two * w.c) / n, (one - alpha) / n);
}

void xover_stage_t::design_lp1(float80_t f, double fs) {
  set_x87_environment();
  // At f = fs / 4, k is 1, giving b0 = b1 = 0.5 and a1 = 0.
  const float80_t k = tan80((pi80() * f) / float80_t(fs));
  const float80_t g = one / (one + k);
  set_coefficients(k * g, k * g, float80_t(), g * (k - one), float80_t());
}

void xover_stage_t::design_hp1(float80_t f, double fs) {
  set_x87_environment();
  const float80_t k = tan80((pi80() * f) / float80_t(fs));
  const float80_t g = one / (one + k);
  set_coefficients(g, -g, float80_t(), g * (k - one), float80_t());
}

void xover_stage_t::set_precision(bool to_80) {
  // Without this return, the stale form would overwrite the live state.
  if (to_80 == is_80) return;
  d2_t* s64[] = {&x1_64, &x2_64, &y1_64, &y2_64};
  pair80_t* s80[] = {&x1_80, &x2_80, &y1_80, &y2_80};
  for (int i = 0; i < 4; ++i) {
    if (to_80)
      *s80[i] = to_pair80(*s64[i]);
    else
      *s64[i] = to_d2(*s80[i]);
  }
  is_80 = to_80;
}

void xover_stage_t::flush_tiny() {
  // The thresholds differ: 1e-310 is subnormal as a double but stays in the extended state.
  for (pair80_t* p : {&x1_80, &x2_80, &y1_80, &y2_80}) flush_tiny_pair(*p);
  for (d2_t* p : {&x1_64, &x2_64, &y1_64, &y2_64}) flush_tiny_pair(*p);
}

}  // namespace g_t
