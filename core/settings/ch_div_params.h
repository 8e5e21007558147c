// The channel-divider (crossover) profile: a plain value shared by every program that designs, edits,
// sends or stores a crossover. No locking inside; each owner keeps it on its own thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/bytes.h"

namespace g_t {

// Real-valued settings are decimal fixed point: the number meant is value / 10^digits. Each value
// carries its own digit count, so consumers divide by the count they receive.
struct fixed1_t {
  int64_t value;
  uint32_t digits;
  bool operator==(const fixed1_t&) const = default;
};
struct fixed2_t {
  int64_t value[2];
  uint32_t digits[2];
  bool operator==(const fixed2_t&) const = default;
};
// One value per way (way 0 the lowest band).
struct fixed4_t {
  int64_t value[4];
  uint32_t digits[4];
  bool operator==(const fixed4_t&) const = default;
};

// Correction band of the current form.
struct eq_ls_band_t {
  uint32_t type[4];  // 0 none, 1 low shelf, 2 high shelf, 3 peeking, 4 band pass, 5 notch, 6 low pass, 7 hi pass
  fixed4_t freq;     // Hz
  fixed4_t q;
  fixed4_t gain;     // dB
  bool operator==(const eq_ls_band_t&) const = default;
};
// Older forms of correction bands 1 to 6, kept so that old files convert and round-trip.
struct eq_ls_i64_band_t {
  int64_t freq[4];
  int64_t q[4];
  int64_t gain[4];
};
struct eq_ls_f64_band_t {
  double freq[4];
  double q[4];
  double gain[4];
};

}  // namespace g_t

// Arrays of four are per way; arrays of eight per output channel in the order FL, FR, FC, LFE, BL, BR,
// SL, SR. Fields ending in _i64 or _f64 are older representations: stored, copied and written as they
// stand, filled or converted only when an old file is read, and ignored by the comparison.
struct ch_div_params_t {
  std::wstring name;  // also the base name of the profile's ".chd" file
  uint32_t ways;      // 1 to 4
  uint32_t bits;      // output sample width: 16, 24 or 32
  uint32_t out_samp;  // output sampling rate in Hz
  uint32_t mask[8];   // output channel on (non-zero)
  uint32_t filter_type;  // 0 fir sinc, 1 fir spline, 2 iir
  uint32_t lp_filter_types[4];  // section types: 0 biquad 1st, 1 biquad 2nd, 2 biquad 2nd q=0.5,
  uint32_t hp_filter_types[4];  // 3 biquad 2nd q=1/sqrt2, 4 linkwitz-riley 2nd, 5 linkwitz-riley 4th
  uint32_t lp_enable[4];
  uint32_t hp_enable[4];
  uint32_t lp_param[4];
  uint32_t hp_param[4];
  int64_t lp_xover_i64[4];  // 14 implied digits
  int64_t hp_xover_i64[4];
  uint32_t invs[4];  // phase-inverted (non-zero)
  int64_t eq_hi_l_i64[4];   // 18 implied digits
  int64_t eq_hi_l2_i64[4];  // 18 implied digits
  uint32_t lp_param2[4];
  uint32_t hp_param2[4];
  g_t::eq_ls_i64_band_t eq_ls_i64[6];
  uint32_t link[3];
  int32_t delay[4][2];  // micrometres, one per channel of the way
  uint32_t way_param[4];
  int64_t coef_e11[2];    // 11 implied digits
  int64_t volume_i64[4];  // 18 implied digits
  int64_t matrix[8][8];   // 11 implied digits, row by row
  g_t::fixed2_t balance;  // left, right
  int64_t master_vol_i64;  // 17 implied digits
  uint32_t flag_a;
  uint32_t flag_b;
  double lp_xover_f64[4];
  double hp_xover_f64[4];
  double eq_hi_l_f64[4];
  double eq_hi_l2_f64[4];
  g_t::eq_ls_f64_band_t eq_ls_f64[6];
  double volume_f64[4];
  double master_vol_f64;
  uint32_t acc;  // internal precision: 0 64bit, 1 80bit
  uint32_t lp_option[4];
  uint32_t hp_option[4];
  g_t::fixed4_t lp_xover;  // Hz
  g_t::fixed4_t hp_xover;  // Hz
  g_t::fixed4_t lp_q;
  g_t::fixed4_t hp_q;
  g_t::fixed4_t eq_hi_l;
  g_t::fixed4_t eq_hi_l2;
  g_t::eq_ls_band_t eq_ls[8];
  uint32_t eq_ls_opt[8][4];
  g_t::fixed4_t eq_ls_bw[8];
  g_t::fixed4_t volume;
  g_t::fixed1_t master_vol;
  std::wstring output;  // device name with its kind prefix ("Wasapi: ", "Wasapi-E: ") or a renderer's name

  ch_div_params_t();

  // Compares every current field, both strings exactly; the older representations and the two state
  // words take no part.
  bool operator==(const ch_div_params_t& o) const;

  // The ".chd" byte form (current version) appended to `out`.
  void serialize(g_t::byte_vector_t& out) const;
  // Reads a profile of any accepted version, converting older ones. Fields the bytes do not supply keep
  // their values; false (nothing changed) for fewer than 4 bytes or an unknown version.
  bool deserialize(const void* bytes, size_t length);

  // The profile's file (name + ".chd") in the "ch_div" folder of the per-user folder, or in `dir`.
  // save replaces the file only once the new bytes are all written; false leaves the old file as it was.
  bool save() const;
  bool save(const std::wstring& dir) const;
  // Reads the file of `profile_name`; sets `name` once the file is open. False when it cannot be opened
  // or read, or does not hold a profile.
  bool load(const wchar_t* profile_name);
  bool load(const std::wstring& dir, const wchar_t* profile_name);
  // Moves the file to `new_name` + ".chd" and takes that name; fails (name kept) when that file exists.
  bool rename(const wchar_t* new_name);
  bool rename(const std::wstring& dir, const wchar_t* new_name);
};
