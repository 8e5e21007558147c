// The channel-divider profile record: defaults, copies and which differences make two profiles differ.
#include <gtest/gtest.h>

#include <functional>

#include "core/settings/ch_div_params.h"
#include "tests/core/settings/chd_test_support.h"

namespace {

// Pins down what a fresh profile holds, what assignment copies and what operator== looks at. Two
// comparisons are used because each misses something: operator== skips the older number forms and
// the state words, while the serialized bytes leave out the name. The equality tests run lists of
// single-field changes through expect_each_compares, one list that must break equality and one
// that must not. A field added to the profile belongs in one of these lists.
TEST(ch_div_params, defaults_describe_a_three_way_iir_crossover) {
  ch_div_params_t p;
  EXPECT_TRUE(p.name.empty());
  EXPECT_TRUE(p.output.empty());
  EXPECT_EQ(p.ways, 3u);
  EXPECT_EQ(p.bits, 16u);
  EXPECT_EQ(p.out_samp, 192000u);
  EXPECT_EQ(p.filter_type, 2u);
  EXPECT_EQ(p.acc, 1u);
  EXPECT_EQ(p.lp_enable[1], 1u);
  EXPECT_EQ(p.lp_enable[2], 0u);
  EXPECT_EQ(p.hp_enable[0], 0u);
  EXPECT_EQ(p.hp_enable[2], 1u);
  EXPECT_EQ(p.lp_xover.value[0], 50'000'000'000'000'000);
  EXPECT_EQ(p.lp_xover.digits[0], 14u);
  EXPECT_EQ(p.hp_xover.value[3], 1'000'000'000'000'000'000);
  // Divided by 10^19 this is 0.7071067811865475244, the figure the double form below holds. One
  // more decimal digit would not fit in a signed 64-bit integer.
  EXPECT_EQ(p.lp_q.value[2], 7'071'067'811'865'475'244);
  EXPECT_EQ(p.lp_q.digits[2], 19u);
  EXPECT_EQ(p.eq_ls[7].freq.value[3], 1'000'000'000'000'000'000);
  EXPECT_EQ(p.eq_ls[7].freq.digits[3], 16u);
  EXPECT_EQ(p.eq_ls[0].gain.digits[0], 18u);
  EXPECT_EQ(p.eq_ls_i64[2].freq[0], 100'000'000'000'000'000);
  // The value depends on the way: way 1 holds a tenth of way 0, so the bands cannot be filled with
  // one constant.
  EXPECT_EQ(p.eq_ls_i64[2].freq[1], 10'000'000'000'000'000);
  // The comparison is exact, so the default must be the double nearest to this literal, not a
  // shortened 0.7071.
  EXPECT_EQ(p.eq_ls_f64[5].q[0], 0.70710678118654752440);
  EXPECT_EQ(p.coef_e11[0], 99'956'000'000);
  EXPECT_EQ(p.matrix[5][5], 100'000'000'000);
  // Together with the line above this samples a diagonal matrix: 100,000,000,000 where row and
  // column agree, 0 beside it.
  EXPECT_EQ(p.matrix[5][4], 0);
  EXPECT_EQ(p.master_vol.value, 1'000'000'000'000'000'000);
  EXPECT_EQ(p.master_vol.digits, 18u);
  EXPECT_EQ(p, ch_div_params_t());
}

TEST(ch_div_params, copies_take_every_field_and_self_assignment_changes_nothing) {
  ch_div_params_t p = g_t::test::changed_profile();
  ch_div_params_t copy;
  copy = p;
  EXPECT_EQ(copy, p);
  EXPECT_EQ(g_t::test::serialized(copy), g_t::test::serialized(p));  // older forms and state words too
  EXPECT_EQ(copy.bits, 20u);
  // The reference makes both sides of the assignment the same object. The result is compared with
  // p, which the assignment cannot have touched.
  ch_div_params_t& same = copy;
  copy = same;
  EXPECT_EQ(g_t::test::serialized(copy), g_t::test::serialized(p));
  // The name needs its own check because the serialized bytes do not contain it.
  EXPECT_EQ(copy.name, p.name);
}

using change_t = std::function<void(ch_div_params_t&)>;

// Applies each change to a default profile and compares the result with a default profile.
template <size_t N>
void expect_each_compares(const change_t (&changes)[N], bool equal) {
  for (size_t i = 0; i < N; ++i) {
    // A new profile for each change keeps an earlier difference from hiding a field that
    // operator== ignores.
    ch_div_params_t p;
    changes[i](p);
    EXPECT_EQ(p == ch_div_params_t(), equal) << "change " << i;
  }
}

TEST(ch_div_params, any_current_field_makes_profiles_differ) {
  // Each entry must set a value other than the default, such as 24 bits against 16, or it fails
  // here. Many entries touch the last element of an array, which catches a comparison that stops
  // too soon; value and digits count separately, so the same value with 17 digits instead of 18 is
  // a different profile.
  const change_t changes[] = {
      [](auto& p) { p.name = L"Room"; },
      [](auto& p) { p.ways = 2; },
      [](auto& p) { p.bits = 24; },
      [](auto& p) { p.out_samp = 48000; },
      [](auto& p) { p.mask[7] = 0; },
      [](auto& p) { p.filter_type = 0; },
      [](auto& p) { p.acc = 0; },
      [](auto& p) { p.master_vol.value = 5; },
      [](auto& p) { p.master_vol.digits = 17; },
      [](auto& p) { p.balance.value[1] = 5; },
      [](auto& p) { p.balance.digits[0] = 17; },
      [](auto& p) { p.lp_enable[3] = 1; },
      [](auto& p) { p.hp_enable[3] = 1; },
      [](auto& p) { p.lp_filter_types[3] = 5; },
      [](auto& p) { p.hp_filter_types[0] = 4; },
      [](auto& p) { p.lp_param[2] = 1; },
      [](auto& p) { p.hp_param[2] = 1; },
      [](auto& p) { p.lp_param2[1] = 1; },
      [](auto& p) { p.hp_param2[1] = 1; },
      [](auto& p) { p.lp_option[3] = 1; },
      [](auto& p) { p.hp_option[3] = 1; },
      [](auto& p) { p.way_param[0] = 1; },
      [](auto& p) { p.coef_e11[1] = 1; },
      [](auto& p) { p.invs[2] = 1; },
      [](auto& p) { p.delay[3][0] = 1; },
      [](auto& p) { p.delay[3][1] = 1; },
      [](auto& p) { p.lp_xover.value[3] = 1; },
      [](auto& p) { p.hp_xover.digits[3] = 1; },
      [](auto& p) { p.lp_q.value[0] = 1; },
      [](auto& p) { p.hp_q.digits[0] = 1; },
      [](auto& p) { p.eq_hi_l.value[1] = 1; },
      [](auto& p) { p.eq_hi_l2.digits[1] = 1; },
      [](auto& p) { p.volume.value[3] = 1; },
      [](auto& p) { p.volume.digits[2] = 1; },
      [](auto& p) { p.eq_ls[0].type[0] = 3; },
      [](auto& p) { p.eq_ls[7].freq.value[3] = 1; },
      [](auto& p) { p.eq_ls[6].q.digits[2] = 1; },
      [](auto& p) { p.eq_ls[5].gain.value[1] = 1; },
      [](auto& p) { p.eq_ls_opt[7][3] = 1; },
      [](auto& p) { p.eq_ls_bw[6].value[2] = 1; },
      [](auto& p) { p.eq_ls_bw[7].value[3] = 1; },
      [](auto& p) { p.eq_ls_bw[7].digits[0] = 1; },
      [](auto& p) { p.link[2] = 0; },
      [](auto& p) { p.matrix[7][0] = 1; },
      [](auto& p) { p.output = L"Wasapi: x"; },
  };
  expect_each_compares(changes, false);
}

// These fields are still written to the file, so a test that must see them compares serialized
// bytes instead of using operator==.
TEST(ch_div_params, older_forms_and_state_words_take_no_part_in_equality) {
  const change_t changes[] = {
      [](auto& p) { p.lp_xover_i64[0] = 1; },      [](auto& p) { p.hp_xover_i64[3] = 1; },
      [](auto& p) { p.lp_xover_f64[0] = 1; },      [](auto& p) { p.hp_xover_f64[3] = 1; },
      [](auto& p) { p.eq_hi_l_i64[1] = 1; },       [](auto& p) { p.eq_hi_l2_i64[1] = 1; },
      [](auto& p) { p.eq_hi_l_f64[2] = 1; },       [](auto& p) { p.eq_hi_l2_f64[2] = 1; },
      [](auto& p) { p.eq_ls_i64[5].gain[3] = 1; }, [](auto& p) { p.eq_ls_f64[5].q[3] = 1; },
      [](auto& p) { p.volume_i64[0] = 1; },        [](auto& p) { p.volume_f64[0] = 1; },
      [](auto& p) { p.master_vol_i64 = 1; },       [](auto& p) { p.master_vol_f64 = 1; },
      [](auto& p) { p.flag_a = 1; },               [](auto& p) { p.flag_b = 1; },
  };
  expect_each_compares(changes, true);
}

TEST(ch_div_params, names_differing_only_in_letter_case_are_different_profiles) {
  ch_div_params_t a, b;
  a.name = L"Living Room";
  b.name = L"living room";
  EXPECT_NE(a, b);
  a.output = b.output = L"Wasapi: X";
  // With the names made equal, the letter case of the output is the only difference left.
  b.name = a.name;
  b.output = L"wasapi: x";
  EXPECT_NE(a, b);
}

}  // namespace
