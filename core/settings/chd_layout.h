// The ".chd" byte layout of every format version, walked once by the writer and once by the reader so
// that both follow the same table. Internal to the profile library; any thread.
#pragma once
#include <cstdint>

#include "core/settings/ch_div_params.h"

namespace g_t::chd {

constexpr uint32_t current_version = 58;

// Which blocks an old file supplied, so that its conversions touch only values that came from it.
struct got_t {
  bool filter_type = false;
  bool lp_filter_types = false, hp_filter_types = false;
  bool lp_xover_i64 = false, hp_xover_i64 = false, lp_xover_f64 = false, hp_xover_f64 = false;
  bool eq_hi_l_i64 = false, eq_hi_l2_i64 = false, eq_hi_l_f64 = false, eq_hi_l2_f64 = false;
  bool lp_param2 = false;
  bool band_i64[6][3] = {};  // freq, q, gain of bands 1 to 6
  bool band_f64[6][3] = {};
  bool delay = false;
  bool volume_i64 = false, volume_f64 = false;
  bool master_vol_i64 = false, master_vol_f64 = false;
};

// First version whose files hold each of the older correction bands 1 to 6.
constexpr uint32_t band_i64_from[6] = {5, 36, 38, 39, 40, 42};

// Walks the blocks after the version word. `io` provides
//   block(p, size, present)                       a block of `size` bytes at p
//   i64s(p, count, present, narrow, narrow_scale) int64 values, or i32 values × narrow_scale when narrow
//   pair(a, a_size, b, b_size, present, b_wanted) one block whose two parts land in two places; the
//                                                 reader drops the second part unless b_wanted
//   skip(size, present)                           bytes the reader steps over
//   text(s)                                       the trailing counted text
// each returning whether the block was transferred. `P` is const for writing.
template <class io_t, class P>
void walk(io_t& io, P& p, uint32_t v, got_t& got) {
  io.block(&p.ways, 4, true);
  io.block(&p.bits, 4, true);
  io.block(&p.out_samp, 4, true);
  io.block(&p.acc, 4, v >= 49);
  io.block(p.lp_option, 16, v >= 50);
  io.block(p.hp_option, 16, v >= 51);
  io.block(p.mask, 32, v >= 6);
  got.filter_type = io.block(&p.filter_type, 4, v >= 3);
  got.lp_filter_types = io.block(p.lp_filter_types, 16, v >= 51);
  got.hp_filter_types = io.block(p.hp_filter_types, 16, v >= 51);
  io.block(p.lp_enable, 16, true);
  io.block(p.hp_enable, 16, true);
  io.block(p.lp_param, 16, true);
  io.block(p.hp_param, 16, true);
  got.lp_xover_i64 = io.i64s(p.lp_xover_i64, 4, true, v < 31, 1);
  got.hp_xover_i64 = io.i64s(p.hp_xover_i64, 4, true, v < 31, 1);
  got.lp_xover_f64 = io.block(p.lp_xover_f64, 32, v >= 48);
  got.hp_xover_f64 = io.block(p.hp_xover_f64, 32, v >= 48);
  io.block(p.lp_xover.value, 32, v >= 49);
  io.block(p.hp_xover.value, 32, v >= 49);
  io.block(p.lp_xover.digits, 16, v >= 49);
  io.block(p.hp_xover.digits, 16, v >= 49);
  io.block(p.lp_q.value, 32, v >= 54);
  io.block(p.hp_q.value, 32, v >= 54);
  io.block(p.lp_q.digits, 16, v >= 54);
  io.block(p.hp_q.digits, 16, v >= 54);
  io.block(p.invs, 16, v >= 7);
  got.eq_hi_l_i64 = io.i64s(p.eq_hi_l_i64, 4, true, v < 20, 1);
  got.eq_hi_l2_i64 = io.i64s(p.eq_hi_l2_i64, 4, v >= 2, v < 30, 1);
  got.eq_hi_l_f64 = io.block(p.eq_hi_l_f64, 32, v >= 48);
  got.eq_hi_l2_f64 = io.block(p.eq_hi_l2_f64, 32, v >= 48);
  io.block(p.eq_hi_l.value, 32, v >= 49);
  io.block(p.eq_hi_l2.value, 32, v >= 49);
  io.block(p.eq_hi_l.digits, 16, v >= 49);
  io.block(p.eq_hi_l2.digits, 16, v >= 49);
  got.lp_param2 = io.block(p.lp_param2, 16, true);
  io.block(p.hp_param2, 16, v >= 4);
  for (int b = 0; b < 6; ++b) {
    bool present = v >= band_i64_from[b], narrow = b == 0 && v < 30;
    got.band_i64[b][0] = io.i64s(p.eq_ls_i64[b].freq, 4, present, narrow, 1);
    got.band_i64[b][1] = io.i64s(p.eq_ls_i64[b].q, 4, present, narrow, 1);
    got.band_i64[b][2] = io.i64s(p.eq_ls_i64[b].gain, 4, present, narrow, 1);
  }
  for (int b = 0; b < 6; ++b) {
    got.band_f64[b][0] = io.block(p.eq_ls_f64[b].freq, 32, v >= 48);
    got.band_f64[b][1] = io.block(p.eq_ls_f64[b].q, 32, v >= 48);
    got.band_f64[b][2] = io.block(p.eq_ls_f64[b].gain, 32, v >= 48);
  }
  // Bands 1 to 6 of the current form came first; bands 7 and 8 with the current version.
  auto band_from = [](int b, uint32_t first) { return b < 6 ? first : current_version; };
  for (int b = 0; b < 8; ++b) {
    io.block(p.eq_ls[b].freq.value, 32, v >= band_from(b, 49));
    io.block(p.eq_ls[b].q.value, 32, v >= band_from(b, 49));
    io.block(p.eq_ls[b].gain.value, 32, v >= band_from(b, 49));
  }
  for (int b = 0; b < 8; ++b) {
    io.block(p.eq_ls[b].freq.digits, 16, v >= band_from(b, 49));
    io.block(p.eq_ls[b].q.digits, 16, v >= band_from(b, 49));
    io.block(p.eq_ls[b].gain.digits, 16, v >= band_from(b, 49));
  }
  for (int b = 0; b < 8; ++b) io.block(p.eq_ls_opt[b], 16, v >= band_from(b, 51));
  for (int b = 0; b < 8; ++b) io.block(p.eq_ls[b].type, 16, v >= band_from(b, 52));
  for (int b = 0; b < 8; ++b) io.block(p.eq_ls_bw[b].value, 32, v >= band_from(b, 52));
  // Each bandwidth-digit block is 32 bytes: the band's four digit counts, then the first two values
  // of the unit that follows it (the next band's bandwidth, after band 8 the way volumes). In a file
  // without that next band those bytes are not its values, so the reader leaves the band alone.
  for (int b = 0; b < 8; ++b) {
    auto& next = b < 7 ? p.eq_ls_bw[b + 1].value : p.volume.value;
    bool next_in_file = b < 7 ? v >= band_from(b + 1, 52) : v >= 49;
    io.pair(p.eq_ls_bw[b].digits, 16, next, 16, v >= band_from(b, 52), next_in_file);
  }
  io.block(p.link, 12, true);
  got.delay = io.block(p.delay, 32, true);
  io.block(p.way_param, 16, true);
  io.block(p.coef_e11, 16, true);
  got.volume_i64 = io.i64s(p.volume_i64, 4, true, v < 30, 1);
  got.volume_f64 = io.block(p.volume_f64, 32, v >= 48);
  io.block(p.volume.value, 32, v >= 49);
  io.block(p.volume.digits, 16, v >= 49);
  io.i64s(&p.matrix[0][0], 64, true, v < 55, 1'000'000'000);
  io.skip(8, v == 56);  // version 56 alone carried 12 more bytes here
  io.skip(4, v == 56);
  io.block(p.balance.value, 16, v >= 57);
  io.block(p.balance.digits, 8, v >= 57);
  got.master_vol_i64 = io.i64s(&p.master_vol_i64, 1, true, v < 43, 1);
  got.master_vol_f64 = io.block(&p.master_vol_f64, 8, v >= 48);
  io.block(&p.master_vol.value, 8, v >= 49);
  io.block(&p.master_vol.digits, 4, v >= 49);
  io.block(&p.flag_a, 4, true);
  io.block(&p.flag_b, 4, true);
  io.text(p.output);
}

// Brings the values of an old file to the current form (chd_convert.cpp).
void convert_old(ch_div_params_t& p, uint32_t version, const got_t& got);

}  // namespace g_t::chd
