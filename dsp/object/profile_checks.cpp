// Range checks and change classes of profiles offered to the DSP object; any thread.
#include "dsp/object/profile_checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/iir/float80.h"
#include "dsp/object/wave_format.h"

namespace g_t {

namespace {

// Repairs a profile in place and sorts the differences between two profiles into those that need a
// new output format, a new crossover or a new design. Most numbers are a 64-bit integer with a
// count of decimal digits. They are judged as doubles but replaced as integer and digits together,
// so a value in range keeps its exact digits.
constexpr int64_t q_sqrt1_2_e19 = 7'071'067'811'865'475'244;  // 1/sqrt(2), 19 digits
constexpr int64_t one_e18 = 1'000'000'000'000'000'000;

// The value is the integer divided by ten to the power of digits: 23952000 with 3 digits is
// 23952.0.
double value_of(int64_t value, uint32_t digits) {
  return static_cast<double>(float80_t::from_fixed(value, static_cast<int32_t>(digits)));
}

// Frequencies in (0, rate / 2); outside, the nearest edge that designs cleanly.
void frequency_in_range(int64_t& value, uint32_t& digits, uint32_t rate) {
  const double f = value_of(value, digits);
  if (!(f > 0)) {
    value = 1;
    digits = 0;
  } else if (f >= rate / 2.0) {
    // 0.499 x rate held exactly: at 48000 this is 23952000 with 3 digits, or 23952 Hz, just below
    // the limit of 24000.
    value = int64_t(rate) * 499;
    digits = 3;
  }
}

void positive_or(int64_t& value, uint32_t& digits, int64_t fallback, uint32_t fallback_digits) {
  if (!(value_of(value, digits) > 0)) {
    value = fallback;
    digits = fallback_digits;
  }
}

// Compares bytes, not values: 0.0 and -0.0 count as different, while a NaN with the same bits
// counts as unchanged.
template <class T, size_t N>
bool differ(const T (&a)[N], const T (&b)[N]) {
  return std::memcmp(a, b, sizeof a) != 0;
}

}  // namespace

void bring_into_range(ch_div_params_t& p) {
  p.ways = std::clamp<uint32_t>(p.ways, 1, 4);
  // Must come before the frequency checks, which take their upper limit from the rate. With at
  // least 1000 Hz, the 1 Hz fallback always lies below half the rate.
  p.out_samp = std::clamp<uint32_t>(p.out_samp, 1000, 1000000);
  const uint32_t rate = p.out_samp;
  for (int w = 0; w < 4; ++w) {
    for (auto& d : p.delay[w]) d = std::max(d, 0);
    positive_or(p.eq_hi_l.value[w], p.eq_hi_l.digits[w], one_e18, 18);
    frequency_in_range(p.lp_xover.value[w], p.lp_xover.digits[w], rate);
    frequency_in_range(p.hp_xover.value[w], p.hp_xover.digits[w], rate);
    positive_or(p.lp_q.value[w], p.lp_q.digits[w], q_sqrt1_2_e19, 19);
    positive_or(p.hp_q.value[w], p.hp_q.digits[w], q_sqrt1_2_e19, 19);
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // replaced too.
    for (double* f : {&p.lp_xover_f64[w], &p.hp_xover_f64[w]})
      if (!(*f > 0)) *f = 1.0;
    for (int k = 0; k < 8; ++k) {
      auto& band = p.eq_ls[k];
      frequency_in_range(band.freq.value[w], band.freq.digits[w], rate);
      positive_or(band.q.value[w], band.q.digits[w], q_sqrt1_2_e19, 19);
      positive_or(p.eq_ls_bw[k].value[w], p.eq_ls_bw[k].digits[w], one_e18, 18);
    }
  }
}

profile_changes_t compare_profiles(const ch_div_params_t& a, const ch_div_params_t& b, int32_t out_channels) {
  profile_changes_t c;
  const bool mask = differ(a.mask, b.mask);
  // The new mask's channel count is also held against the object's actual output, not just against
  // the old profile.
  c.format = a.out_samp != b.out_samp || a.bits != b.bits || a.ways != b.ways || a.output != b.output ||
             mask || out_channel_count(b.mask) != out_channels;
  // The classes overlap: a change of ways, rate or mask sets both format and crossover.
  c.crossover = a.filter_type != b.filter_type || a.ways != b.ways || differ(a.lp_enable, b.lp_enable) ||
                differ(a.hp_enable, b.hp_enable) || differ(a.lp_filter_types, b.lp_filter_types) ||
                differ(a.hp_filter_types, b.hp_filter_types) || !(a.lp_xover == b.lp_xover) ||
                !(a.hp_xover == b.hp_xover) || !(a.lp_q == b.lp_q) || !(a.hp_q == b.hp_q) ||
                differ(a.lp_xover_f64, b.lp_xover_f64) || differ(a.hp_xover_f64, b.hp_xover_f64) ||
                differ(a.link, b.link) || a.out_samp != b.out_samp || mask;
  bool bands = false;
  for (int k = 0; k < 8; ++k) bands |= !(a.eq_ls[k] == b.eq_ls[k]) || !(a.eq_ls_bw[k] == b.eq_ls_bw[k]);
  c.design = bands || !(a.eq_hi_l == b.eq_hi_l) || a.acc != b.acc || differ(a.delay, b.delay) ||
             !(a.volume == b.volume) || differ(a.volume_f64, b.volume_f64) || differ(a.matrix, b.matrix) ||
             !(a.balance == b.balance) || !(a.master_vol == b.master_vol);
  return c;
}

}  // namespace g_t
