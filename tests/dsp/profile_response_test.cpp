// The DSP object end to end with the profile values that shape the sound after the split: correction
// bands of each output pair, phase inversion, way volumes, balance, master volume, overshoot, delays,
// both precisions and the compensation flags. Each profile's impulse responses, per output channel and
// per input side, are compared with a model computed here from the documented formulas; test thread.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "tests/dsp/pipeline_test_support.h"

namespace {

using namespace dsp_test;
using cplx = std::complex<double>;

constexpr double fs = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr double unit = 4.65661287524e-10;  // the pipeline's scale of a 32-bit sample
constexpr int32_t impulse_value = 1 << 30;
constexpr int frames = 8192;                // long enough for every filter here to have died away
const double probe_hz[] = {90, 350, 1000, 2600, 7000, 15000};

// ---- The model: what each documented formula says, in double arithmetic ----

double real_of(int64_t value, uint32_t digits) { return double(value) / std::pow(10.0, double(digits)); }

// Bilinear transform prewarped at f0: the analog frequency at which the prototype is evaluated.
cplx s_at(double f, double f0) { return {0.0, std::tan(pi * f / fs) / std::tan(pi * f0 / fs)}; }
cplx delay_of(double f, int frames_late) { return std::polar(1.0, -2 * pi * f / fs * frames_late); }

cplx first_order(cplx s, bool high) { return (high ? s : 1.0) / (s + 1.0); }
cplx second_order(cplx s, double q, bool high) { return (high ? s * s : 1.0) / (s * s + s / q + 1.0); }

// One side of a way's crossover by its section type.
cplx crossover_side(uint32_t type, bool high, double f, double f0, double q) {
  const cplx s = s_at(f, f0);
  switch (type) {
    case 0: return first_order(s, high);
    case 1: return second_order(s, q, high);
    case 2: return second_order(s, 0.5, high);
    case 3: return second_order(s, 1 / std::sqrt(2.0), high);
    case 4: return first_order(s, high) * first_order(s, high);
    case 5: return second_order(s, 1 / std::sqrt(2.0), high) * second_order(s, 1 / std::sqrt(2.0), high);
    default: return 1.0;
  }
}

cplx crossover(const ch_div_params_t& p, int w, double f) {
  if (p.filter_type != 2) {
    // Every FIR section is off in these profiles: one-tap kernels, so only the FIR path's latency is
    // left, half the kernel length less one plus the FFT size (four times the kernel's power of two).
    const int kernel = 1, fft = 4;
    return delay_of(f, (kernel - 1) / 2 + fft);
  }
  cplx h = 1.0;
  if (p.hp_enable[w])
    h *= crossover_side(p.hp_filter_types[w], true, f, real_of(p.hp_xover.value[w], p.hp_xover.digits[w]),
                        real_of(p.hp_q.value[w], p.hp_q.digits[w]));
  if (p.lp_enable[w])
    h *= crossover_side(p.lp_filter_types[w], false, f, real_of(p.lp_xover.value[w], p.lp_xover.digits[w]),
                        real_of(p.lp_q.value[w], p.lp_q.digits[w]));
  return h;
}

// Correction band k of pair q: the analog prototypes of the audio EQ cookbook for the profile's own gain
// in dB; the bandwidth forms turn octaves into Q as the cookbook does.
cplx band(const ch_div_params_t& p, int k, int q, double f) {
  const g_t::eq_ls_band_t& b = p.eq_ls[k];
  const double f0 = real_of(b.freq.value[q], b.freq.digits[q]);
  const double gain_db = real_of(b.gain.value[q], b.gain.digits[q]);
  const double bw = real_of(p.eq_ls_bw[k].value[q], p.eq_ls_bw[k].digits[q]);
  const double w0 = 2 * pi * f0 / fs;
  const double q_of_bw = 1 / (2 * std::sinh(std::log(2.0) / 2 * bw * w0 / std::sin(w0)));
  const double qq = real_of(b.q.value[q], b.q.digits[q]);
  const double a = std::pow(10.0, gain_db / 40);
  const cplx s = s_at(f, f0);
  switch (b.type[q]) {
    case 1: return a * (s * s + std::sqrt(a) / qq * s + a) / (a * s * s + std::sqrt(a) / qq * s + 1.0);
    case 2: return a * (a * s * s + std::sqrt(a) / qq * s + 1.0) / (s * s + std::sqrt(a) / qq * s + a);
    case 3: return (s * s + s * (a / q_of_bw) + 1.0) / (s * s + s / (a * q_of_bw) + 1.0);
    case 4: return (s / q_of_bw) / (s * s + s / q_of_bw + 1.0);
    case 5: return (s * s + 1.0) / (s * s + s / q_of_bw + 1.0);
    case 6: return second_order(s, qq, false);
    case 7: return second_order(s, qq, true);
    default: return 1.0;
  }
}

int delay_frames(const ch_div_params_t& p, int q) {
  return static_cast<int>(std::trunc(fs * (p.delay[q][0] * 0.001) / 340.0 / 1000.0));
}

// Response of output channel o to a unit impulse on input side `side`.
cplx expected(const ch_div_params_t& p, int o, int side, double f) {
  const int q = o / 2, j = o % 2;
  cplx ways = 0.0;
  for (int w = 0; w < int(p.ways); ++w) {
    const double entry = double(p.matrix[2 * w + side][o]) / 1e11;
    if (entry == 0 || p.volume_f64[w] == 0) continue;  // the double volume only says whether the way plays
    const double gain = real_of(p.volume.value[w], p.volume.digits[w]) * (p.invs[w] ? -1 : 1);
    ways += entry * gain * crossover(p, w, f);
  }
  cplx h = ways * real_of(p.master_vol.value, p.master_vol.digits) * real_of(p.balance.value[j], p.balance.digits[j]);
  for (int k = 0; k < 8; ++k) h *= band(p, k, q, f);
  const double d = real_of(p.eq_hi_l.value[q], p.eq_hi_l.digits[q]);  // overshoot: two-tap interpolation
  h *= 1 / d + (1 - 1 / d) * delay_of(f, 1);
  return h * delay_of(f, delay_frames(p, q));
}

// ---- Profiles ----

void set(int64_t& value, uint32_t& digits, double x, uint32_t d) {
  value = std::llround(x * std::pow(10.0, double(d)));
  digits = d;
}
void set_band(ch_div_params_t& p, int k, int q, uint32_t type, double hz, double qq, double bw, double db) {
  g_t::eq_ls_band_t& b = p.eq_ls[k];
  b.type[q] = type;
  set(b.freq.value[q], b.freq.digits[q], hz, 14);
  set(b.q.value[q], b.q.digits[q], qq, 18);
  set(p.eq_ls_bw[k].value[q], p.eq_ls_bw[k].digits[q], bw, 18);
  set(b.gain.value[q], b.gain.digits[q], db, 16);
}
void set_side(ch_div_params_t& p, int w, bool high, uint32_t type, double hz, double qq = 0.7071067811865476) {
  (high ? p.hp_enable : p.lp_enable)[w] = 1;
  (high ? p.hp_filter_types : p.lp_filter_types)[w] = type;
  g_t::fixed4_t& f = high ? p.hp_xover : p.lp_xover;
  g_t::fixed4_t& qf = high ? p.hp_q : p.lp_q;
  set(f.value[w], f.digits[w], hz, 14);
  set(qf.value[w], qf.digits[w], qq, 19);
}
void route(ch_div_params_t& p, int way, int side, int out, double gain) {
  p.matrix[2 * way + side][out] = std::llround(gain * 1e11);
}
void clear_matrix(ch_div_params_t& p) {
  for (auto& row : p.matrix)
    for (auto& e : row) e = 0;
}

// Four ways, every section type among them, crossed routing: way 0 to pair 2, way 2 to pair 0, way 1's
// sides swapped into pair 1, way 3 to pair 3 and at a third into pair 0's right side.
ch_div_params_t four_ways_crossed() {
  ch_div_params_t p = base_profile(4);
  for (int w = 0; w < 4; ++w) p.lp_enable[w] = p.hp_enable[w] = 0;
  set_side(p, 0, false, 0, 300);
  set_side(p, 1, true, 1, 300, 0.9);
  set_side(p, 1, false, 2, 2500);
  set_side(p, 2, true, 3, 2500);
  set_side(p, 2, false, 4, 9000);
  set_side(p, 3, true, 5, 9000);
  clear_matrix(p);
  route(p, 0, 0, 4, 1);
  route(p, 0, 1, 5, 1);
  route(p, 1, 0, 3, 1);
  route(p, 1, 1, 2, 1);
  route(p, 2, 0, 0, 1);
  route(p, 2, 1, 1, 0.5);
  route(p, 3, 0, 6, 1);
  route(p, 3, 1, 7, 1);
  route(p, 3, 1, 1, 1.0 / 3);
  return p;
}

// Different bands on every pair, every band type, in low and high band slots.
void bands_on_each_pair(ch_div_params_t& p) {
  set_band(p, 0, 0, 1, 200, 0.7, 1.5, 6);     // low shelf +6 dB
  set_band(p, 5, 0, 3, 1000, 0.6, 1.0, -4);   // peaking -4 dB, one octave
  set_band(p, 1, 1, 2, 5000, 0.8, 0.9, -3);   // high shelf -3 dB
  set_band(p, 7, 1, 5, 2000, 1.3, 0.5, 0);    // notch, half an octave
  set_band(p, 3, 2, 4, 3000, 0.9, 2.0, 0);    // band pass, two octaves
  set_band(p, 6, 2, 6, 12000, 0.6, 1.0, 0);   // low pass
  set_band(p, 2, 3, 7, 150, 1.2, 1.0, 0);     // hi pass
  set_band(p, 4, 3, 3, 8000, 2.0, 0.7, 5);    // peaking +5 dB
}

// Levels after the split: way volumes (one way inverted, one silenced by its double volume), master
// volume and balance, each with a digit count of its own.
void levels(ch_div_params_t& p) {
  set(p.volume.value[0], p.volume.digits[0], 0.5, 18);
  set(p.volume.value[1], p.volume.digits[1], 1.25, 17);
  set(p.volume.value[2], p.volume.digits[2], 0.8, 3);
  p.invs[1] = 1;
  p.invs[3] = 1;
  set(p.master_vol.value, p.master_vol.digits, 0.75, 2);
  set(p.balance.value[0], p.balance.digits[0], 0.9, 18);
  set(p.balance.value[1], p.balance.digits[1], 0.6, 5);
}

void delays_and_overshoot(ch_div_params_t& p) {
  p.delay[1][0] = 1'000'000;  // 141 frames
  p.delay[2][0] = 250'000;    // 35 frames
  p.delay[3][1] = 500'000;    // the second value is not the one the crossover reads
  set(p.eq_hi_l.value[3], p.eq_hi_l.digits[3], 2, 18);
}

// One profile of the table: a split, then what is switched on behind it.
struct profile_case_t {
  const char* what;
  bool three_way;  // a three-way Linkwitz-Riley split with plain routing; else four_ways_crossed
  bool bands, levels, delays;
  uint32_t acc;    // 0 "64bit", 1 "80bit"
  bool xover_comp, band_comp;
  bool fir;        // the FIR path, every section off
  bool way3_muted; // way 3's double volume 0
};

const profile_case_t profile_cases[] = {
    // what                                               3-way  bands  levels delays acc x-comp b-comp fir   mute
    {"levels and inversion on a three-way split, 80 bit", true,  false, true,  true,  1,  false, false, false, false},
    {"bands on each pair, crossed routing, 80 bit",       false, true,  true,  true,  1,  false, false, false, true},
    {"bands on each pair, crossed routing, 64 bit",       false, true,  true,  true,  0,  false, false, false, false},
    {"crossover compensation, 80 bit",                    false, false, true,  false, 1,  true,  false, false, false},
    {"crossover compensation, 64 bit",                    false, false, false, false, 0,  true,  false, false, false},
    {"band compensation, 64 bit",                         false, true,  false, false, 0,  false, true,  false, false},
    {"band compensation, 80 bit",                         false, true,  false, true,  1,  false, true,  false, false},
    {"levels, bands and delays behind the FIR path",      false, true,  true,  true,  1,  false, false, true,  false},
};

ch_div_params_t profile_of(const profile_case_t& c) {
  ch_div_params_t p = c.three_way ? lr4_3way(400, 4000) : four_ways_crossed();
  if (c.fir) {
    p.filter_type = 1;
    for (int w = 0; w < 4; ++w) p.lp_enable[w] = p.hp_enable[w] = 0;
  }
  if (c.bands) bands_on_each_pair(p);
  if (c.levels) levels(p);
  if (c.delays) delays_and_overshoot(p);
  p.acc = c.acc;
  for (int w = 0; w < 4; ++w) p.lp_option[w] = p.hp_option[w] = c.xover_comp;
  for (auto& k : p.eq_ls_opt)
    for (auto& x : k) x = c.band_comp;
  if (c.way3_muted) p.volume_f64[3] = 0;  // silent whatever its fixed volume says
  return p;
}

// ---- Running the object ----

// Extended output of an impulse of 2^30 on one input side, per output channel, in blocks of changing
// length.
using responses_t = std::vector<std::vector<long double>>;
responses_t impulse_responses(const ch_div_params_t& p, int side) {
  auto dsp = prepared(p);
  pcm_t in(2 * size_t(frames), 0);
  in[side] = impulse_value;
  const auto out = run_blocks(*dsp, in, true, {480, 37, 1024});
  responses_t h;
  for (int o = 0; o < dsp->out_channels; ++o) h.push_back(channel80(out, dsp->out_channels, o));
  return h;
}

// The response at f, scaled to a unit impulse.
cplx measured(const std::vector<long double>& h, double f) {
  const long double scale = (long double)impulse_value * (long double)unit;
  long double re = 0, im = 0;
  const long double w = 2 * (long double)pi * f / fs;
  for (size_t n = 0; n < h.size(); ++n) {
    re += h[n] / scale * std::cos(w * n);
    im -= h[n] / scale * std::sin(w * n);
  }
  return {double(re), double(im)};
}

bool uses_bands(const ch_div_params_t& p, int q) {
  for (const auto& b : p.eq_ls)
    if (b.type[q] != 0) return true;
  return false;
}

bool only_doubles(const std::vector<long double>& h) {
  for (long double x : h)
    if ((long double)(double)x != x) return false;
  return true;
}
bool silent(const std::vector<long double>& h) {
  for (long double x : h)
    if (x != 0) return false;
  return true;
}

// The profile with one family of compensation flags cleared: 0 low-pass sections, 1 high-pass
// sections, 2 bands.
ch_div_params_t without_compensation(ch_div_params_t p, int family) {
  for (int w = 0; w < 4; ++w) {
    if (family == 0) p.lp_option[w] = 0;
    if (family == 1) p.hp_option[w] = 0;
  }
  if (family == 2)
    for (auto& k : p.eq_ls_opt)
      for (auto& x : k) x = 0;
  return p;
}

TEST(dsp_profile_response, every_output_channel_follows_the_profile_values_from_each_input_side) {
  for (const profile_case_t& c : profile_cases) {
    SCOPED_TRACE(c.what);
    const ch_div_params_t p = profile_of(c);
    responses_t left_input;
    for (int side = 0; side < 2; ++side) {
      const responses_t h = impulse_responses(p, side);
      ASSERT_EQ(h.size(), 8u);
      for (int o = 0; o < 8; ++o) {
        ASSERT_EQ(h[o].size(), size_t(frames));
        for (double f : probe_hz) {
          const cplx want = expected(p, o, side, f), got = measured(h[o], f);
          EXPECT_LT(std::abs(got - want), 1e-7)
              << "input side " << side << ", output " << o << " at " << f << " Hz: got "
              << 20 * std::log10(std::abs(got)) << " dB, " << std::arg(got) << " rad; want "
              << 20 * std::log10(std::abs(want)) << " dB, " << std::arg(want) << " rad";
        }
        const int q = o / 2, d = delay_frames(p, q);
        for (int k = 0; k < d; ++k) ASSERT_EQ(h[o][k], 0.0L) << "output " << o << " frame " << k;
        // The bands' 64-bit form writes back only values that a double holds, the 80-bit form keeps
        // more; pairs with an overshoot step, which computes in 80 bits after them, are left out.
        if (p.filter_type == 2 && uses_bands(p, q) && real_of(p.eq_hi_l.value[q], p.eq_hi_l.digits[q]) == 1 &&
            !silent(h[o])) {
          EXPECT_EQ(only_doubles(h[o]), p.acc == 0) << "output " << o;
        }
      }
      if (side == 0) left_input = h;
    }
    // Compensated sums round differently from plain ones: each family of flags must reach its kernels.
    for (int family = 0; family < 3; ++family) {
      const ch_div_params_t plain = without_compensation(p, family);
      if (!(plain == p)) {
        EXPECT_FALSE(impulse_responses(plain, 0) == left_input) << "flag family " << family;
      }
    }
  }
}

}  // namespace
