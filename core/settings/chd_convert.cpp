// Conversions that bring the values of an old ".chd" file to the current form; any thread.
// Each format change rescaled some fields; a value is converted only when it came from the file (or
// was derived from one that did), so fields a cut or older file lacks keep the record's own values; the
// one exception is the section types of an old FIR profile (see convert_section_types).
// Scalings saturate instead of wrapping, whatever an old file holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

#include "core/settings/chd_layout.h"

namespace g_t::chd {
namespace {

constexpr int64_t i64_max = std::numeric_limits<int64_t>::max();
constexpr int64_t i64_min = std::numeric_limits<int64_t>::min();

int64_t mul_sat(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return (a < 0) != (b < 0) ? i64_min : i64_max;
}

// Truncates toward zero; values beyond the int64 range give its ends, NaN gives 0.
int64_t to_i64(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 0x1p63) return i64_max;
  if (x <= -0x1p63) return i64_min;
  return static_cast<int64_t>(x);
}

// Product of the factors of every change the file's version predates: {factor, first version without it}.
int64_t factor(uint32_t v, std::initializer_list<std::pair<int64_t, uint32_t>> steps) {
  int64_t f = 1;
  for (auto& [by, before] : steps)
    if (v < before) f = mul_sat(f, by);
  return f;
}

void scale(int64_t (&a)[4], int64_t f) {
  for (auto& x : a) x = mul_sat(x, f);
}

void to_double(const int64_t (&from)[4], double (&to)[4], double divisor) {
  for (int w = 0; w < 4; ++w) to[w] = double(from[w]) / divisor;
}

void to_fixed(const double (&from)[4], fixed4_t& to, double multiplier, uint32_t digits) {
  for (int w = 0; w < 4; ++w) {
    to.value[w] = to_i64(from[w] * multiplier);
    to.digits[w] = digits;
  }
}

void convert_section_types(ch_div_params_t& p, uint32_t v, const got_t& got) {
  // A FIR profile of versions 18 to 50 never stored section types, yet the renumberings of versions 53
  // and 54 apply to the record's own: they are taken in the old numbering (2 meant "linkwitz-riley 2nd"
  // before version 53), as files of those versions have always been read. A FIR crossover does not use
  // them. A file cut before its filter type, and files older than 18, renumber only what they supplied.
  const bool old_fir = v >= 18 && v < 51 && got.filter_type;
  bool lp_from_file = got.lp_filter_types || old_fir, hp_from_file = got.hp_filter_types || old_fir;
  if (v < 51 && got.filter_type) {
    // Before 18 the two FIR kinds did not exist yet, so the stored kind counts from the IIR ones.
    if (v < 18) p.filter_type = p.filter_type > UINT32_MAX - 2 ? UINT32_MAX : p.filter_type + 2;
    // Before 51 the IIR section type was part of the filter type.
    if (p.filter_type >= 2) {
      for (int w = 0; w < 4; ++w) p.lp_filter_types[w] = p.hp_filter_types[w] = p.filter_type - 2;
      p.filter_type = 2;
      lp_from_file = hp_from_file = true;
    }
  }
  // A section type was inserted at `at`: later types moved up by one.
  auto insert_type_at = [&](uint32_t at) {
    auto shift = [at](uint32_t& t) { t += t >= at && t != UINT32_MAX; };
    for (int w = 0; w < 4; ++w) {
      if (lp_from_file) shift(p.lp_filter_types[w]);
      if (hp_from_file) shift(p.hp_filter_types[w]);
    }
  };
  if (v < 53) insert_type_at(2);
  if (v < 54) insert_type_at(1);
}

}  // namespace

void convert_old(ch_div_params_t& p, uint32_t v, const got_t& got) {
  convert_section_types(p, v, got);

  // Which doubles hold file values: read as such from version 48, derived from the integers before.
  bool old = v < 48;
  bool lp_f64 = old ? got.lp_xover_i64 : got.lp_xover_f64;
  bool hp_f64 = old ? got.hp_xover_i64 : got.hp_xover_f64;

  int64_t xover = factor(v, {{10, 12}, {10, 13}, {10000, 31}, {100, 33}, {100, 34}, {100, 35}, {100, 37}});
  if (got.lp_xover_i64) scale(p.lp_xover_i64, xover);
  if (got.hp_xover_i64) scale(p.hp_xover_i64, xover);
  if (old && got.lp_xover_i64) to_double(p.lp_xover_i64, p.lp_xover_f64, 1e14);
  if (old && got.hp_xover_i64) to_double(p.hp_xover_i64, p.hp_xover_f64, 1e14);

  bool hi_l = got.eq_hi_l_i64, hi_l2 = got.eq_hi_l2_i64;
  if (v < 2 && hi_l) {
    std::copy(p.eq_hi_l_i64, p.eq_hi_l_i64 + 4, p.eq_hi_l2_i64);
    hi_l2 = true;
  }
  int64_t overshoot = factor(v, {{10, 8}, {10, 19}, {100, 15}, {10, 30}, {1000, 31}, {100, 33}, {100, 34}, {100, 35}});
  if (hi_l) scale(p.eq_hi_l_i64, overshoot);
  if (hi_l2) scale(p.eq_hi_l2_i64, overshoot);
  if (old && hi_l) to_double(p.eq_hi_l_i64, p.eq_hi_l_f64, 1e18);
  if (old && hi_l2) to_double(p.eq_hi_l2_i64, p.eq_hi_l2_f64, 1e18);
  bool hi_l_f64 = old ? hi_l : got.eq_hi_l_f64, hi_l2_f64 = old ? hi_l2 : got.eq_hi_l2_f64;

  if (v < 17 && got.lp_param2)
    for (auto& x : p.lp_param2) x = x > UINT32_MAX / 100 ? UINT32_MAX : x * 100;

  auto& band1 = p.eq_ls_i64[0];
  if (got.band_i64[0][0])
    scale(band1.freq, factor(v, {{10, 10}, {10, 16}, {100, 21}, {10, 23}, {10, 27}, {100, 31}, {100, 33}, {100, 34}, {100, 35}}));
  if (got.band_i64[0][1])
    scale(band1.q, factor(v, {{100, 25}, {10, 11}, {10, 27}, {100, 28}, {10, 30}, {100, 31}, {100, 33}, {100, 34}, {100, 35}}));
  if (got.band_i64[0][2])
    scale(band1.gain, factor(v, {{10, 9}, {10, 22}, {10, 24}, {10, 26}, {1000, 31}, {100, 33}, {100, 34}, {100, 35}}));
  for (int b = 0; b < 6; ++b) {
    auto& band = p.eq_ls_i64[b];
    if (got.band_i64[b][0]) band.freq[0] = mul_sat(band.freq[0], factor(v, {{10, 45}, {10, 46}}));
    if (b >= 4 && got.band_i64[b][2]) scale(band.gain, factor(v, {{10, 47}}));
  }
  bool band_f64[6][3];
  for (int b = 0; b < 6; ++b) {
    auto& from = p.eq_ls_i64[b];
    auto& to = p.eq_ls_f64[b];
    for (int k = 0; k < 3; ++k) band_f64[b][k] = old ? got.band_i64[b][k] : got.band_f64[b][k];
    if (!old) continue;
    if (got.band_i64[b][0]) {
      to_double(from.freq, to.freq, 1e14);
      to.freq[0] = double(from.freq[0]) / 1e16;  // way 0 carries two more digits
    }
    if (got.band_i64[b][1]) to_double(from.q, to.q, 1e18);
    if (got.band_i64[b][2]) to_double(from.gain, to.gain, b < 4 ? 1e16 : 1e17);
  }

  if (v < 44 && got.delay)
    for (auto& way : p.delay)
      for (auto& d : way) d = int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, int64_t(d) * 1000)));

  if (got.volume_i64)
    scale(p.volume_i64, factor(v, {{100, 14}, {1000, 20}, {10, 29}, {100, 31}, {10, 32}, {100, 33}, {100, 34}, {100, 35}}));
  if (old && got.volume_i64) to_double(p.volume_i64, p.volume_f64, 1e18);
  bool volume_f64 = old ? got.volume_i64 : got.volume_f64;

  if (got.master_vol_i64) {
    if (v < 43) p.master_vol_i64 = mul_sat(p.master_vol_i64, 100'000'000);
    if (old) p.master_vol_f64 = double(p.master_vol_i64) / 1e17;
    if (v < 41) p.master_vol_i64 = mul_sat(p.master_vol_i64, 1'000'000);
  }
  bool master_f64 = old ? got.master_vol_i64 : got.master_vol_f64;

  if (v >= 49) return;
  // The fixed-point fields arrived with version 49: made from the doubles.
  if (lp_f64) to_fixed(p.lp_xover_f64, p.lp_xover, 1e14, 14);
  if (hp_f64) to_fixed(p.hp_xover_f64, p.hp_xover, 1e14, 14);
  if (volume_f64) to_fixed(p.volume_f64, p.volume, 1e18, 18);
  for (int b = 0; b < 6; ++b) {
    if (band_f64[b][0]) to_fixed(p.eq_ls_f64[b].freq, p.eq_ls[b].freq, 1e15, 15);
    if (band_f64[b][1]) to_fixed(p.eq_ls_f64[b].q, p.eq_ls[b].q, 1e18, 18);
    if (band_f64[b][2]) to_fixed(p.eq_ls_f64[b].gain, p.eq_ls[b].gain, 1e16, 16);
  }
  if (hi_l_f64) to_fixed(p.eq_hi_l_f64, p.eq_hi_l, 1e18, 18);
  if (hi_l2_f64) to_fixed(p.eq_hi_l2_f64, p.eq_hi_l2, 1e18, 18);
  if (master_f64) {
    p.master_vol.value = to_i64(p.master_vol_f64 * 1e18);
    p.master_vol.digits = 18;
  }
}

}  // namespace g_t::chd
