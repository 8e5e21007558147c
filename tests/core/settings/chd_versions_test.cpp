// Reading ".chd" files of every older version: each file states the same profile in the scale of its
// version, and reading it must give that profile in the current form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/settings/ch_div_params.h"
#include "tests/core/settings/chd_test_support.h"

namespace {

using g_t::test::bytes_t;
using g_t::test::old_chd_image;
using g_t::test::serialized;

// Checks that profile files of versions 1 to 58 are read into the current form. A record is filled
// in the scale its version used, old_chd_image turns the serialized bytes into that version's
// layout, and deserialize loads them into a second record whose fields are compared. The digit
// functions feed profile_of_version, so the same scale history drives every version of the main
// test. The other tests cover what that one profile cannot show: renumbered section types,
// truncated doubles, saturation, skipped bytes and cut files.
int64_t pow10(int n) {
  int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}
// An exact decimal (at most two fractional digits here) scaled to `digits`.
int64_t scaled(double x, int digits) {
  // Rounding to hundredths first removes the binary error of the double, and the rest is integer
  // work: 0.75 at 18 digits is 75 * 10^16. Below two digits the hundredths are divided down, which
  // loses nothing here because only whole frequencies use such scales: 320 at 0 digits is 32000 /
  // 100.
  int64_t hundredths = std::llround(x * 100);
  return digits >= 2 ? hundredths * pow10(digits - 2) : hundredths / pow10(2 - digits);
}

// Decimal digits each older field had in a file of version v, by the history of its scale.
int xover_digits(uint32_t v) { return v >= 37 ? 14 : v >= 35 ? 12 : v == 34 ? 10 : v == 33 ? 8 : v >= 31 ? 6 : v >= 13 ? 2 : v == 12 ? 1 : 0; }
// The newest version is tested first, so each number is the first version with that scale. 1.5 is
// 150'000 in versions 8 to 14 and 15'000'000 from 15.
int overshoot_digits(uint32_t v) { return v >= 35 ? 18 : v == 34 ? 16 : v == 33 ? 14 : v >= 31 ? 12 : v == 30 ? 9 : v >= 19 ? 8 : v >= 15 ? 7 : v >= 8 ? 5 : 4; }
int band1_freq_digits(uint32_t v) { return v >= 35 ? 14 : v == 34 ? 12 : v == 33 ? 10 : v >= 31 ? 8 : v >= 27 ? 6 : v >= 23 ? 5 : v >= 21 ? 4 : v >= 16 ? 2 : v >= 10 ? 1 : 0; }
// Way 0 alone gained finer frequency steps, on top of the digits of its band: 14 in version 44, 15
// in 45 and 16 from 46.
int way0_freq_extra(uint32_t v) { return v >= 46 ? 2 : v == 45 ? 1 : 0; }
int band1_q_digits(uint32_t v) { return v >= 35 ? 18 : v == 34 ? 16 : v == 33 ? 14 : v >= 31 ? 12 : v == 30 ? 10 : v >= 28 ? 9 : v == 27 ? 7 : v >= 25 ? 6 : v >= 11 ? 4 : 3; }
int band1_gain_digits(uint32_t v) { return v >= 35 ? 16 : v == 34 ? 14 : v == 33 ? 12 : v >= 31 ? 10 : v >= 26 ? 7 : v >= 24 ? 6 : v >= 22 ? 5 : v >= 9 ? 4 : 3; }
int volume_digits(uint32_t v) { return v >= 35 ? 18 : v == 34 ? 16 : v == 33 ? 14 : v == 32 ? 12 : v == 31 ? 11 : v >= 29 ? 9 : v >= 20 ? 8 : v >= 14 ? 5 : 3; }
// Index b is band b + 1 and the number is the first version that stores it. Values set for a band
// in an older profile must not arrive in the record.
const uint32_t band_from[6] = {5, 36, 38, 39, 40, 42};

// At most two decimals keep scaled exact, and the largest product, 16000 at 14 digits, is 1.6 *
// 10^18 and fits an int64. The ways differ within each array, so a value that lands in the wrong
// way is noticed.
const double lp_hz[4] = {320, 2500, 8000, 16000}, hp_hz[4] = {40, 320, 2500, 8000};
const double hi_l[4] = {1.5, 0.5, 2, 1.25}, hi_l2[4] = {2.5, 0.75, 1.5, 3};
const double band_hz[4] = {125, 500, 1000, 2000}, band_q[4] = {0.5, 0.75, 1.25, 1.5}, band_db[4] = {-6, 3, 1.5, -12};
const double vol[4] = {0.5, 0.75, 1.25, 1.5};

// Below 9223 Hz: band frequencies from old files get 15 digits, which hold no more.
double hz_of(int b, int w) { return band_hz[w] + 100 * b; }
// b counts from 0: bands 2 to 4 have 16 digits throughout, while bands 5 and 6 change to 17 at
// version 47. There a gain of -6 is -6 * 10^16 before 47 and -6 * 10^17 from it on.
int band_gain_digits(int b, uint32_t v) { return b == 0 ? band1_gain_digits(v) : b < 4 || v < 47 ? 16 : 17; }

void set_fixed(g_t::fixed4_t& f, const double (&x)[4], int digits) {
  for (int w = 0; w < 4; ++w) {
    f.value[w] = scaled(x[w], digits);
    f.digits[w] = digits;
  }
}

// The profile as a writer of version v held it.
ch_div_params_t profile_of_version(uint32_t v) {
  ch_div_params_t s;
  s.ways = 2;
  s.bits = 24;
  s.out_samp = 44100;
  // These fields differ from a new record, where acc and mask are 1 and the options 0, so a value
  // that was read can be told from a default left in place.
  s.acc = 0;
  s.lp_option[1] = s.hp_option[2] = 1;
  s.mask[3] = 0;
  s.invs[1] = 1;
  s.hp_param2[2] = 9;
  s.lp_q.value[0] = 1;
  s.eq_ls_opt[0][0] = 1;
  s.eq_ls[0].type[1] = 3;
  s.eq_ls[6].type[2] = 4;
  s.eq_ls_bw[0].value[0] = 2;
  s.balance.value[0] = 5;
  s.flag_b = 1;
  s.output = L"Wasapi: Out";
  // Values with several forms are set in all of them: the integer in the scale of version v, the
  // plain double, and the fixed-point number in its final scale. The forms must agree, because a
  // version may store just some of them and the others are then derived.
  for (int w = 0; w < 4; ++w) {
    s.lp_xover_i64[w] = scaled(lp_hz[w], xover_digits(v));
    s.hp_xover_i64[w] = scaled(hp_hz[w], xover_digits(v));
    s.lp_xover_f64[w] = lp_hz[w];
    s.hp_xover_f64[w] = hp_hz[w];
    s.eq_hi_l_i64[w] = scaled(hi_l[w], overshoot_digits(v));
    s.eq_hi_l2_i64[w] = scaled(hi_l2[w], overshoot_digits(v));
    s.eq_hi_l_f64[w] = hi_l[w];
    s.eq_hi_l2_f64[w] = hi_l2[w];
    s.lp_param2[w] = (7 + w) * (v < 17 ? 1 : 100);
    // Version 44 made the numbers a thousand times larger: way 0 holds -1 and 2 before it, which
    // must be read as -1000 and 2000. Both signs go through the conversion.
    s.delay[w][0] = -(w + 1) * (v < 44 ? 1 : 1000);
    s.delay[w][1] = (w + 1) * 2 * (v < 44 ? 1 : 1000);
    s.volume_i64[w] = scaled(vol[w], volume_digits(v));
    s.volume_f64[w] = vol[w];
  }
  set_fixed(s.lp_xover, lp_hz, 14);
  set_fixed(s.hp_xover, hp_hz, 14);
  set_fixed(s.eq_hi_l, hi_l, 18);
  set_fixed(s.eq_hi_l2, hi_l2, 18);
  set_fixed(s.volume, vol, 18);
  for (int b = 0; b < 6; ++b) {
    auto& i = s.eq_ls_i64[b];
    auto& f = s.eq_ls_f64[b];
    for (int w = 0; w < 4; ++w) {
      int fd = b == 0 ? band1_freq_digits(v) : 14;
      i.freq[w] = scaled(hz_of(b, w), fd + (w == 0 ? way0_freq_extra(v) : 0));
      i.q[w] = scaled(band_q[w], b == 0 ? band1_q_digits(v) : 18);
      i.gain[w] = scaled(band_db[w], band_gain_digits(b, v));
      f.freq[w] = hz_of(b, w);
      f.q[w] = band_q[w];
      f.gain[w] = band_db[w];
      s.eq_ls[b].freq.value[w] = scaled(hz_of(b, w), 15);
      s.eq_ls[b].freq.digits[w] = 15;
    }
    set_fixed(s.eq_ls[b].q, band_q, 18);
    set_fixed(s.eq_ls[b].gain, band_db, 16);
  }
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) s.matrix[r][c] = r == c ? 125'000'000'000 : 0;
  // Only one side of the diagonal is set, so the check that matrix[1][0] is 0 would catch rows and
  // columns being swapped.
  s.matrix[0][1] = -50'000'000'000;
  // Both numbers mean 0.5. Versions 41 and 42 hold 500'000'000, which must be raised by 10^8 to
  // reach the current form; for older files the test wants the int64 maximum instead.
  s.master_vol_i64 = v < 43 ? 500'000'000 : 50'000'000'000'000'000;  // 9 digits in the i32 era, then 17
  s.master_vol_f64 = 0.5;
  s.master_vol = {500'000'000'000'000'000, 18};
  return s;
}

void expect_fixed(const g_t::fixed4_t& f, const double (&x)[4], int digits, const char* what) {
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(f.value[w], scaled(x[w], digits)) << what << " way " << w;
    EXPECT_EQ(f.digits[w], uint32_t(digits)) << what << " way " << w;
  }
}

TEST(chd_versions, every_older_version_reads_as_the_same_profile) {
  const ch_div_params_t d;
  for (uint32_t v = 1; v <= 58; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    bytes_t file = old_chd_image(serialized(profile_of_version(v)), v);
    ch_div_params_t r;
    ASSERT_TRUE(r.deserialize(file.data(), file.size()));

    EXPECT_EQ(r.ways, 2u);
    EXPECT_EQ(r.bits, 24u);
    EXPECT_EQ(r.out_samp, 44100u);
    EXPECT_EQ(r.output, L"Wasapi: Out");
    EXPECT_EQ(r.flag_b, 1u);
    // Fields newer than the file keep their values.
    EXPECT_EQ(r.acc, v >= 49 ? 0u : 1u);
    EXPECT_EQ(r.lp_option[1], v >= 50 ? 1u : 0u);
    EXPECT_EQ(r.hp_option[2], v >= 51 ? 1u : 0u);
    EXPECT_EQ(r.mask[3], v >= 6 ? 0u : 1u);
    EXPECT_EQ(r.invs[1], v >= 7 ? 1u : 0u);
    EXPECT_EQ(r.hp_param2[2], v >= 4 ? 9u : 0u);
    EXPECT_EQ(r.lp_q.value[0], v >= 54 ? 1 : d.lp_q.value[0]);
    EXPECT_EQ(r.eq_ls_opt[0][0], v >= 51 ? 1u : 0u);
    EXPECT_EQ(r.eq_ls[0].type[1], v >= 52 ? 3u : 0u);
    EXPECT_EQ(r.eq_ls[6].type[2], v >= 58 ? 4u : 0u);
    EXPECT_EQ(r.eq_ls_bw[0].value[0], v >= 52 ? 2 : d.eq_ls_bw[0].value[0]);
    EXPECT_EQ(r.balance.value[0], v >= 57 ? 5 : d.balance.value[0]);

    for (int w = 0; w < 4; ++w) {
      EXPECT_EQ(r.lp_xover_i64[w], scaled(lp_hz[w], 14)) << w;
      EXPECT_EQ(r.hp_xover_i64[w], scaled(hp_hz[w], 14)) << w;
      EXPECT_EQ(r.lp_xover_f64[w], lp_hz[w]) << w;
      EXPECT_EQ(r.eq_hi_l_i64[w], scaled(hi_l[w], 18)) << w;
      // Version 1 has no second overshoot value and must take over the first: way 0 gives 1.5
      // there and 2.5 from version 2.
      EXPECT_EQ(r.eq_hi_l2_i64[w], scaled(v < 2 ? hi_l[w] : hi_l2[w], 18)) << w;
      EXPECT_EQ(r.eq_hi_l2_f64[w], v < 2 ? hi_l[w] : hi_l2[w]) << w;
      EXPECT_EQ(r.lp_param2[w], uint32_t((7 + w) * 100)) << w;
      EXPECT_EQ(r.delay[w][0], -(w + 1) * 1000) << w;
      EXPECT_EQ(r.delay[w][1], (w + 1) * 2000) << w;
      EXPECT_EQ(r.volume_i64[w], scaled(vol[w], 18)) << w;
      EXPECT_EQ(r.volume_f64[w], vol[w]) << w;
    }
    expect_fixed(r.lp_xover, lp_hz, 14, "lp_xover");
    expect_fixed(r.hp_xover, hp_hz, 14, "hp_xover");
    expect_fixed(r.eq_hi_l, hi_l, 18, "eq_hi_l");
    if (v >= 2) expect_fixed(r.eq_hi_l2, hi_l2, 18, "eq_hi_l2");
    else expect_fixed(r.eq_hi_l2, hi_l, 18, "eq_hi_l2");
    expect_fixed(r.volume, vol, 18, "volume");
    EXPECT_EQ(r.matrix[2][2], 125'000'000'000);
    EXPECT_EQ(r.matrix[0][1], -50'000'000'000);
    EXPECT_EQ(r.matrix[1][0], 0);
    EXPECT_EQ(r.master_vol_f64, 0.5);
    EXPECT_EQ(r.master_vol.value, 500'000'000'000'000'000);
    EXPECT_EQ(r.master_vol.digits, 18u);
    // Before 41 the integer form was scaled past the int64 range: it saturates.
    EXPECT_EQ(r.master_vol_i64, v < 41 ? std::numeric_limits<int64_t>::max() : 50'000'000'000'000'000);

    for (int b = 0; b < 6; ++b) {
      SCOPED_TRACE("band " + std::to_string(b + 1));
      if (v < band_from[b]) {  // absent bands keep every form of their values
        // Old values of a band are rescaled on reading. A band the file lacks must be left out of
        // that, or its default would be multiplied, so the raw bytes are compared.
        EXPECT_EQ(std::memcmp(&r.eq_ls_i64[b], &d.eq_ls_i64[b], sizeof d.eq_ls_i64[b]), 0);
        EXPECT_EQ(std::memcmp(&r.eq_ls_f64[b], &d.eq_ls_f64[b], sizeof d.eq_ls_f64[b]), 0);
        EXPECT_EQ(r.eq_ls[b], d.eq_ls[b]);
        continue;
      }
      for (int w = 0; w < 4; ++w) {
        // Whatever digits the file had, way 0 must end at 16 and the other ways at 14. In version
        // 20 way 0 of band 1 is stored as 12500 and must become 125 * 10^16.
        EXPECT_EQ(r.eq_ls_i64[b].freq[w], scaled(hz_of(b, w), w == 0 ? 16 : 14)) << w;
        EXPECT_EQ(r.eq_ls_i64[b].q[w], scaled(band_q[w], 18)) << w;
        EXPECT_EQ(r.eq_ls_i64[b].gain[w], scaled(band_db[w], b < 4 ? 16 : 17)) << w;
        EXPECT_EQ(r.eq_ls_f64[b].freq[w], hz_of(b, w)) << w;
        EXPECT_EQ(r.eq_ls_f64[b].gain[w], band_db[w]) << w;
        EXPECT_EQ(r.eq_ls[b].freq.value[w], scaled(hz_of(b, w), 15)) << w;
        EXPECT_EQ(r.eq_ls[b].freq.digits[w], 15u) << w;
      }
      expect_fixed(r.eq_ls[b].q, band_q, 18, "q");
      expect_fixed(r.eq_ls[b].gain, band_db, 16, "gain");
    }
  }
}

// One old file and the types expected from it. Below version 51 the stored types are not read, so
// the {} rows have no influence on the result.
struct types_case_t {
  uint32_t version;
  uint32_t filter_type;
  uint32_t stored_types[4];  // read from version 51
  uint32_t want_filter_type;
  uint32_t want_types[4];
};

TEST(chd_versions, section_types_follow_the_filter_type_split_and_later_insertions) {
  // Version 52 types pass two renumberings: values from 2 up rise by one, then values from 1 up
  // do. So 0, 1, 2, 3 become 0, 1, 3, 4 and then 0, 2, 4, 5. Version 53 needs just the second step
  // and gives 0, 2, 3, 4. In version 50 an IIR filter type t first splits into filter type 2 and
  // section type t - 2, so 5 gives 3, then 4, then 5.
  const types_case_t cases[] = {
      {50, 3, {}, 2, {2, 2, 2, 2}},  // 1, not >= 2, then the insertion at 1
      {50, 2, {}, 2, {0, 0, 0, 0}},
      {50, 5, {}, 2, {5, 5, 5, 5}},
      // A FIR profile never stored section types: the record's own (2) are renumbered all the same,
      // 2 -> 3 -> 4, as the old numbering meant "linkwitz-riley 2nd" by 2.
      {50, 0, {}, 0, {4, 4, 4, 4}},
      {50, 1, {}, 1, {4, 4, 4, 4}},
      {36, 1, {}, 1, {4, 4, 4, 4}},
      {52, 1, {0, 1, 2, 3}, 1, {0, 2, 4, 5}},
      {53, 2, {0, 1, 2, 3}, 2, {0, 2, 3, 4}},
      {54, 2, {0, 1, 2, 5}, 2, {0, 1, 2, 5}},
      // Before 18 the stored kind counted from the IIR kinds.
      {17, 0, {}, 2, {0, 0, 0, 0}},
      {17, 1, {}, 2, {2, 2, 2, 2}},
      {18, 3, {}, 2, {2, 2, 2, 2}},
      {18, 0, {}, 0, {4, 4, 4, 4}},
      {2, 7, {}, 2, {2, 2, 2, 2}},  // no filter type stored at all
  };
  for (auto& c : cases) {
    ch_div_params_t s;
    s.filter_type = c.filter_type;
    for (int w = 0; w < 4; ++w) s.lp_filter_types[w] = s.hp_filter_types[w] = c.stored_types[w];
    bytes_t file = old_chd_image(serialized(s), c.version);
    ch_div_params_t r;
    ASSERT_TRUE(r.deserialize(file.data(), file.size()));
    EXPECT_EQ(r.filter_type, c.want_filter_type) << c.version << "/" << c.filter_type;
    for (int w = 0; w < 4; ++w) {
      EXPECT_EQ(r.lp_filter_types[w], c.want_types[w]) << c.version << "/" << c.filter_type << " way " << w;
      EXPECT_EQ(r.hp_filter_types[w], c.want_types[w]) << c.version << "/" << c.filter_type << " way " << w;
    }
  }
}

TEST(chd_versions, version_48_makes_the_fixed_point_fields_from_truncated_doubles) {
  ch_div_params_t s;
  s.lp_xover_f64[0] = 123.456789;
  s.lp_xover_f64[1] = -0.5e-14;  // truncates toward zero
  s.eq_ls_f64[2].freq[3] = 99.99;
  s.eq_ls_f64[2].gain[0] = -2.25;
  bytes_t file = old_chd_image(serialized(s), 48);
  ch_div_params_t r;
  ASSERT_TRUE(r.deserialize(file.data(), file.size()));
  // The expected value repeats the double product and the cast instead of using scaled, because
  // the fraction must be dropped. -0.5e-14 * 1e14 is -0.5, which truncates to 0, where rounding
  // down would give -1.
  EXPECT_EQ(r.lp_xover.value[0], int64_t(123.456789 * 1e14));
  EXPECT_EQ(r.lp_xover.value[1], 0);
  EXPECT_EQ(r.lp_xover.digits[0], 14u);
  EXPECT_EQ(r.eq_ls[2].freq.value[3], int64_t(99.99 * 1e15));
  EXPECT_EQ(r.eq_ls[2].freq.digits[3], 15u);
  EXPECT_EQ(r.eq_ls[2].gain.value[0], -22'500'000'000'000'000);
  EXPECT_EQ(r.eq_ls[2].gain.digits[0], 16u);
  EXPECT_EQ(r.lp_q, ch_div_params_t().lp_q);
  EXPECT_EQ(r.eq_ls[6], ch_div_params_t().eq_ls[6]);
}

TEST(chd_versions, values_that_no_longer_fit_saturate) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
  ch_div_params_t s;
  s.lp_xover_i64[0] = std::numeric_limits<int32_t>::max();  // i32 scaled by 10^14
  s.lp_xover_i64[1] = std::numeric_limits<int32_t>::min();
  s.volume_i64[0] = std::numeric_limits<int32_t>::min();
  s.delay[0][0] = std::numeric_limits<int32_t>::max();
  s.delay[0][1] = std::numeric_limits<int32_t>::min();
  s.lp_param2[0] = std::numeric_limits<uint32_t>::max();
  bytes_t file = old_chd_image(serialized(s), 11);
  ch_div_params_t r;
  ASSERT_TRUE(r.deserialize(file.data(), file.size()));
  // Version 11 crossovers have 0 digits and go to 14, so 2'147'483'647 becomes about 2.1 * 10^23,
  // far over int64. The volume gains 15 digits, the delay is multiplied by 1000 and lp_param2 by
  // 100, and each must stop at the limit of its own type.
  EXPECT_EQ(r.lp_xover_i64[0], max);
  EXPECT_EQ(r.lp_xover_i64[1], min);
  EXPECT_EQ(r.lp_xover.value[0], max);  // double beyond the int64 range
  EXPECT_EQ(r.lp_xover.value[1], min);
  EXPECT_EQ(r.volume_i64[0], min);
  EXPECT_EQ(r.volume.value[0], min);
  EXPECT_EQ(r.delay[0][0], std::numeric_limits<int32_t>::max());
  EXPECT_EQ(r.delay[0][1], std::numeric_limits<int32_t>::min());
  EXPECT_EQ(r.lp_param2[0], std::numeric_limits<uint32_t>::max());

  ch_div_params_t f;
  // Version 48 makes the fixed-point fields from these doubles. Casting NaN, an infinity or a
  // double beyond int64 is undefined in C++, so they need a rule of their own: the limit on the
  // same side, and 0 for NaN.
  f.lp_xover_f64[0] = 1e300;
  f.lp_xover_f64[1] = -1e300;
  f.lp_xover_f64[2] = std::numeric_limits<double>::quiet_NaN();
  f.lp_xover_f64[3] = std::numeric_limits<double>::infinity();
  f.master_vol_f64 = 1e20;
  file = old_chd_image(serialized(f), 48);
  ASSERT_TRUE(r.deserialize(file.data(), file.size()));
  EXPECT_EQ(r.lp_xover.value[0], max);
  EXPECT_EQ(r.lp_xover.value[1], min);
  EXPECT_EQ(r.lp_xover.value[2], 0);
  EXPECT_EQ(r.lp_xover.value[3], max);
  EXPECT_EQ(r.master_vol.value, max);
}

TEST(chd_versions, version_56_steps_over_its_extra_bytes_and_keeps_the_balance) {
  ch_div_params_t s = profile_of_version(56);
  s.master_vol_i64 = 42;
  s.flag_a = 7;
  bytes_t file = old_chd_image(serialized(s), 56);
  ch_div_params_t r;
  // The balance first appears in version 57. Values other than the default show that it is neither
  // reset nor filled from the extra bytes.
  r.balance = {{3, 4}, {5, 6}};
  ASSERT_TRUE(r.deserialize(file.data(), file.size()));
  EXPECT_EQ(r.master_vol_i64, 42);
  EXPECT_EQ(r.flag_a, 7u);
  EXPECT_EQ(r.output, L"Wasapi: Out");
  EXPECT_EQ(r.balance, (g_t::fixed2_t{{3, 4}, {5, 6}}));
}

TEST(chd_versions, files_before_bands_7_and_8_leave_their_bandwidth_alone) {
  // Both versions store the bandwidth of bands 1 to 6, and bands 7 and 8 come with 58. Index 5 is
  // band 6 and must be read; index 6 is band 7 and must keep its default.
  for (uint32_t v : {52u, 57u}) {
    ch_div_params_t s;
    s.eq_ls_bw[5].value[0] = 3;
    s.eq_ls_bw[6].value[0] = 4;  // written into band 6's digit block, as an older writer had other bytes there
    s.eq_ls_bw[6].value[1] = 5;
    bytes_t file = old_chd_image(serialized(s), v);
    ch_div_params_t r;
    ASSERT_TRUE(r.deserialize(file.data(), file.size()));
    EXPECT_EQ(r.eq_ls_bw[5].value[0], 3) << v;
    EXPECT_EQ(r.eq_ls_bw[6], ch_div_params_t().eq_ls_bw[6]) << v;
  }
}

// A cut old file: every field is either read (the same whatever the record held) or keeps the
// record's own value untouched, conversions included.
TEST(chd_versions, a_cut_old_file_leaves_unread_fields_exactly_as_they_were) {
  const ch_div_params_t changed = g_t::test::changed_profile();
  const bytes_t d_bytes = serialized(ch_div_params_t()), c_bytes = serialized(changed);
  for (uint32_t v : {1u, 10u, 17u, 29u, 30u, 35u, 42u, 47u, 48u, 50u, 53u, 56u, 57u}) {
    bytes_t file = old_chd_image(serialized(profile_of_version(v)), v);
    for (size_t cut = 4; cut < file.size(); ++cut) {
      ch_div_params_t a, b = changed;
      ASSERT_TRUE(a.deserialize(file.data(), cut));
      ASSERT_TRUE(b.deserialize(file.data(), cut));
      // The text is the last block, so a cut file cannot hold it whole and it must come out empty.
      // Both results then serialize to the same length, which the byte loop relies on.
      EXPECT_TRUE(a.output.empty() && b.output.empty());
      bytes_t ra = serialized(a), rb = serialized(b);
      ASSERT_EQ(ra.size(), rb.size());
      // A byte that was read is the same in a and b. Where they differ it was not read, so a must
      // still have the default byte and b the changed one. An unread delay multiplied by 1000
      // would break this.
      for (size_t i = 0; i < ra.size(); ++i)
        if (ra[i] != rb[i] && (ra[i] != d_bytes[i] || rb[i] != c_bytes[i])) {
          FAIL() << "version " << v << " cut at " << cut << ": byte " << i << " was changed without being read";
        }
    }
  }
}

}  // namespace
