// Defaults and comparison of the channel-divider profile.
#include "core/settings/ch_div_params.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t e11 = 100'000'000'000;
constexpr int64_t e18 = 1'000'000'000'000'000'000;
constexpr int64_t q_e19 = 7'071'067'811'865'475'244;  // 1/sqrt(2) with 19 digits
constexpr double inv_sqrt2 = 0.70710678118654752440;

template <class T, size_t N>
void fill(T (&a)[N], T v) {
  std::fill(a, a + N, v);
}

void fill_fixed(g_t::fixed4_t& f, int64_t value, uint32_t digits) {
  fill(f.value, value);
  fill(f.digits, digits);
}

void set_fixed(g_t::fixed4_t& f, const int64_t (&values)[4], uint32_t digits) {
  std::copy(values, values + 4, f.value);
  fill(f.digits, digits);
}

// Integer arrays (of any rank) hold no padding: compared as bytes.
template <class T, size_t N>
bool same(const T (&a)[N], const T (&b)[N]) {
  return std::memcmp(a, b, sizeof a) == 0;
}

template <class T, size_t N>
bool same_each(const T (&a)[N], const T (&b)[N]) {
  return std::equal(a, a + N, b);
}

}  // namespace

ch_div_params_t::ch_div_params_t() {
  ways = 3;
  bits = 16;
  out_samp = 192000;
  fill(mask, 1u);
  filter_type = 2;
  fill(lp_filter_types, 2u);
  fill(hp_filter_types, 2u);
  const uint32_t lp_on[4] = {1, 1, 0, 0}, hp_on[4] = {0, 1, 1, 0};
  std::copy(lp_on, lp_on + 4, lp_enable);
  std::copy(hp_on, hp_on + 4, hp_enable);
  fill(lp_param, 200u);
  fill(hp_param, 200u);
  const int64_t lp_hz[4] = {500, 5000, 10000, 20000}, hp_hz[4] = {50, 500, 5000, 10000};
  const int64_t e14 = 100'000'000'000'000;
  for (int w = 0; w < 4; ++w) {
    lp_xover_i64[w] = lp_hz[w] * e14;
    hp_xover_i64[w] = hp_hz[w] * e14;
    lp_xover_f64[w] = double(lp_hz[w]);
    hp_xover_f64[w] = double(hp_hz[w]);
  }
  fill(invs, 0u);
  fill(eq_hi_l_i64, e18);
  fill(eq_hi_l2_i64, e18);
  fill(lp_param2, 0u);
  fill(hp_param2, 0u);
  for (auto& b : eq_ls_i64) {
    fill(b.freq, int64_t(10'000'000'000'000'000));
    b.freq[0] = 100'000'000'000'000'000;
    fill(b.q, int64_t(707'106'781'186'547'524));
    fill(b.gain, int64_t(0));
  }
  fill(link, 1u);
  for (auto& d : delay) d[0] = d[1] = 0;
  fill(way_param, 0u);
  coef_e11[0] = 99'956'000'000;
  coef_e11[1] = 0;
  fill(volume_i64, e18);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) matrix[r][c] = r == c ? e11 : 0;
  balance = {{e18, e18}, {18, 18}};
  master_vol_i64 = 1'000'000'000'000'000;
  flag_a = 0;
  flag_b = 0;
  fill(eq_hi_l_f64, 1.0);
  fill(eq_hi_l2_f64, 1.0);
  for (auto& b : eq_ls_f64) {
    fill(b.freq, 100.0);
    fill(b.q, inv_sqrt2);
    fill(b.gain, 0.0);
  }
  fill(volume_f64, 1.0);
  master_vol_f64 = 1.0;
  acc = 1;
  fill(lp_option, 0u);
  fill(hp_option, 0u);
  set_fixed(lp_xover, lp_hz, 14);
  set_fixed(hp_xover, hp_hz, 14);
  for (int w = 0; w < 4; ++w) {
    lp_xover.value[w] *= e14;
    hp_xover.value[w] *= e14;
  }
  fill_fixed(lp_q, q_e19, 19);
  fill_fixed(hp_q, q_e19, 19);
  fill_fixed(eq_hi_l, e18, 18);
  fill_fixed(eq_hi_l2, e18, 18);
  for (auto& b : eq_ls) {
    fill(b.type, 0u);
    fill_fixed(b.freq, e18, 16);
    fill_fixed(b.q, q_e19, 19);
    fill_fixed(b.gain, 0, 18);
  }
  for (auto& o : eq_ls_opt) fill(o, 0u);
  for (auto& bw : eq_ls_bw) fill_fixed(bw, e18, 18);
  fill_fixed(volume, e18, 18);
  master_vol = {e18, 18};
}

bool ch_div_params_t::operator==(const ch_div_params_t& o) const {
  return name == o.name && ways == o.ways && bits == o.bits && out_samp == o.out_samp && same(mask, o.mask) &&
         filter_type == o.filter_type && acc == o.acc && master_vol == o.master_vol && balance == o.balance &&
         same(lp_enable, o.lp_enable) && same(hp_enable, o.hp_enable) &&
         same(lp_filter_types, o.lp_filter_types) && same(hp_filter_types, o.hp_filter_types) &&
         same(lp_param, o.lp_param) && same(hp_param, o.hp_param) && same(lp_param2, o.lp_param2) &&
         same(hp_param2, o.hp_param2) && same(lp_option, o.lp_option) && same(hp_option, o.hp_option) &&
         same(way_param, o.way_param) && same(coef_e11, o.coef_e11) && same(invs, o.invs) &&
         same(delay, o.delay) && lp_xover == o.lp_xover && hp_xover == o.hp_xover && lp_q == o.lp_q &&
         hp_q == o.hp_q && eq_hi_l == o.eq_hi_l && eq_hi_l2 == o.eq_hi_l2 && volume == o.volume &&
         same_each(eq_ls, o.eq_ls) && same(eq_ls_opt, o.eq_ls_opt) && same_each(eq_ls_bw, o.eq_ls_bw) &&
         same(link, o.link) && same(matrix, o.matrix) && output == o.output;
}
