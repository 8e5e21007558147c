// The seven correction-band designs (Audio EQ Cookbook, bilinear transform) in extended precision;
// processing thread, while the band threads wait.
#include "dsp/iir/eq_stage.h"

namespace g_t {

namespace {

const float80_t one(1);
const float80_t two(2);

// w0 = ((2 pi) f0) / fs with its cosine and sine; loads the control word first.
struct band_angle_t {
  float80_t w0, cs, sn;
  band_angle_t(double fs, float80_t f0) {
    // Has to come before the first product, because x87 precision and rounding follow the control
    // word; the design formulas after the constructor rely on it too.
    set_x87_environment();
    w0 = ((two * pi80()) * f0) / float80_t(fs);
    cs = cos80(w0);
    sn = sin80(w0);
  }
  float80_t alpha_q(float80_t q) const { return sn / (two * q); }
  // Divides by sn, so f0 must lie strictly between 0 and fs / 2.
  float80_t alpha_bw(float80_t bw) const { return sn * sinh80((((ln2_80() / two) * bw) * w0) / sn); }
};

// The amplitude A of the shelves and the peaking band: A^2 is the linear gain.
float80_t gain_amplitude(float80_t gain_db) { return pow80(float80_t(10), gain_db / float80_t(40)); }

}  // namespace

void eq_stage_t::store_forward(float80_t b0, float80_t b1, float80_t b2, float80_t a0, float80_t a1,
                               float80_t a2) {
  // Dividing by a0 makes the coefficient of y[n] equal to 1. Slot c5 keeps its old value, which
  // the forward kernels do not use.
  const float80_t c[] = {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
  for (int i = 0; i < 5; ++i) set_slot(i, c[i]);
}

void eq_stage_t::store_inverse(float80_t b0, float80_t b1, float80_t b2, float80_t a0, float80_t a1,
                               float80_t a2) {
  // Running these slots in inverse form gives the reciprocal of the designed response: (b0/a0)
  // y[n] moves to one side and is solved for y[n], hence G = a0/b0. Slot c0 stays as it was.
  const float80_t c[] = {b1 / a0, b2 / a0, a1 / a0, a2 / a0, a0 / b0};
  for (int i = 0; i < 5; ++i) set_slot(i + 1, c[i]);
}

void eq_stage_t::design_low_shelf(double fs, float80_t f0, float80_t q, float80_t gain_db) {
  const band_angle_t w(fs, f0);
  const float80_t a = gain_amplitude(gain_db);
  // This is 2 sqrt(A) alpha with alpha = sn / (2q) already substituted.
  const float80_t k = (sqrt80(a) / q) * w.sn;
  const float80_t ap = a + one, am = a - one;
  // The designed response is A^2 at 0 Hz and 1 at fs / 2; the inverse form turns the A^2 into 1 /
  // A^2.
  store_inverse(a * ((ap - am * w.cs) + k), (two * a) * (am - ap * w.cs), a * ((ap - am * w.cs) - k),
                (ap + am * w.cs) + k, -two * (am + ap * w.cs), (ap + am * w.cs) - k);
}

void eq_stage_t::design_high_shelf(double fs, float80_t f0, float80_t q, float80_t gain_db) {
  const band_angle_t w(fs, f0);
  const float80_t a = gain_amplitude(gain_db);
  const float80_t k = (sqrt80(a) / q) * w.sn;
  const float80_t ap = a + one, am = a - one;
  // The low shelf mirrored in frequency: cs changes sign everywhere, and b1 and a1 are negated as
  // a whole.
  store_inverse(a * ((ap + am * w.cs) + k), (-two * a) * (am + ap * w.cs), a * ((ap + am * w.cs) - k),
                (ap - am * w.cs) + k, two * (am - ap * w.cs), (ap - am * w.cs) - k);
}

void eq_stage_t::design_peaking(double fs, float80_t f0, float80_t bw, float80_t gain_db) {
  const band_angle_t w(fs, f0);
  const float80_t a = gain_amplitude(gain_db);
  const float80_t alpha = w.alpha_bw(bw);
  // At f0 the response is (alpha A) / (alpha / A) = A^2, and at 0 Hz and fs / 2 it is 1.
  store_inverse(one + alpha * a, -two * w.cs, one - alpha * a, one + alpha / a, -two * w.cs, one - alpha / a);
}

void eq_stage_t::design_band_pass(double fs, float80_t f0, float80_t bw) {
  const band_angle_t w(fs, f0);
  const float80_t alpha = w.alpha_bw(bw);
  // With alpha as b0 the gain at f0 is exactly 1, whatever the bandwidth.
  store_forward(alpha, float80_t(), -alpha, one + alpha, -two * w.cs, one - alpha);
}

void eq_stage_t::design_notch(double fs, float80_t f0, float80_t bw) {
  const band_angle_t w(fs, f0);
  const float80_t alpha = w.alpha_bw(bw);
  // The numerator's zeros sit on the unit circle at f0, so that frequency is cancelled completely.
  store_forward(one, -two * w.cs, one, one + alpha, -two * w.cs, one - alpha);
}

void eq_stage_t::design_low_pass(double fs, float80_t f0, float80_t q) {
  const band_angle_t w(fs, f0);
  const float80_t alpha = w.alpha_q(q);
  const float80_t h = (one - w.cs) / two;
  // Both coefficient sums are 2 - 2 cs, which gives unity gain at 0 Hz.
  store_forward(h, one - w.cs, h, one + alpha, -two * w.cs, one - alpha);
}

void eq_stage_t::design_high_pass(double fs, float80_t f0, float80_t q) {
  const band_angle_t w(fs, f0);
  const float80_t alpha = w.alpha_q(q);
  const float80_t h = (one + w.cs) / two;
  store_forward(h, -one - w.cs, h, one + alpha, -two * w.cs, one - alpha);
}

void design_eq_band(eq_stage_t& stage, uint32_t type, double fs, float80_t f0, float80_t p,
                    float80_t gain_db) {
  switch (type) {
    // For a profile gain of +6 dB the design is made at -6 dB, a linear 0.501, and the inverse
    // form applies 1 / 0.501 = 1.995, which is +6 dB again.
    case eq_low_shelf: stage.design_low_shelf(fs, f0, p, -gain_db); break;
    case eq_high_shelf: stage.design_high_shelf(fs, f0, p, -gain_db); break;
    case eq_peaking: stage.design_peaking(fs, f0, p, -gain_db); break;
    case eq_band_pass: stage.design_band_pass(fs, f0, p); break;
    case eq_notch: stage.design_notch(fs, f0, p); break;
    case eq_low_pass: stage.design_low_pass(fs, f0, p); break;
    case eq_high_pass: stage.design_high_pass(fs, f0, p); break;
    // The slots keep the coefficients of the previous design.
    default: break;
  }
}

}  // namespace g_t
