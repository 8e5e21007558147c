// Test helpers for profile files.
#include "tests/core/settings/chd_test_support.h"

#include <cstring>

#include "core/base/app_name.h"

namespace g_t::test {

// Describes the profile layout independently of the code under test and builds sample data from
// it. Each table row gives a block's offset and size in the current form, the version that
// introduced it and, where it was once stored in 32 bits, the version that widened it and the
// divisor between the two. old_chd_image() walks this table to turn a current image into an older
// one. changed_profile() supplies a profile filled with distinct values, and serialized() its
// bytes.
const std::vector<chd_block_t>& chd_blocks() {
  static const std::vector<chd_block_t> blocks = [] {
    // For example {184, 32, 1, 31} is present from version 1 and holds four 64-bit values from 31
    // on; version 30 has the same four in 16 bytes.
    std::vector<chd_block_t> b = {
        {0, 4, 1},       {4, 4, 1},       {8, 4, 1},       {12, 4, 1},      {16, 4, 49},     {20, 16, 50},
        {36, 16, 51},    {52, 32, 6},     {84, 4, 3},      {88, 16, 51},    {104, 16, 51},   {120, 16, 1},
        {136, 16, 1},    {152, 16, 1},    {168, 16, 1},    {184, 32, 1, 31}, {216, 32, 1, 31}, {248, 32, 48},
        {280, 32, 48},   {312, 32, 49},   {344, 32, 49},   {376, 16, 49},   {392, 16, 49},   {408, 32, 54},
        {440, 32, 54},   {472, 16, 54},   {488, 16, 54},   {504, 16, 7},    {520, 32, 1, 20}, {552, 32, 2, 30},
        {584, 32, 48},   {616, 32, 48},   {648, 32, 49},   {680, 32, 49},   {712, 16, 49},   {728, 16, 49},
        {744, 16, 1},    {760, 16, 4},
    };
    // First version of each of the first six bands. A band has three 32-byte blocks, so band i
    // starts at 776 + 96 * i and the sixth ends at 1352.
    const uint32_t band_from[6] = {5, 36, 38, 39, 40, 42};
    for (uint32_t i = 0; i < 6; ++i)
      for (uint32_t k = 0; k < 3; ++k) b.push_back({776 + 96 * i + 32 * k, 32, band_from[i], i == 0 ? 30u : 0u});
    for (uint32_t i = 0; i < 18; ++i) b.push_back({1352 + 32 * i, 32, 48});
    // Bands 6 and 7 came with version 58, whatever version introduced the block kind for the first
    // six.
    auto band = [](uint32_t i, uint32_t first) { return i < 6 ? first : 58u; };
    // Three blocks to a band, so i / 3 is the band: 18 is the first block of band 6.
    for (uint32_t i = 0; i < 24; ++i) b.push_back({1928 + 32 * i, 32, band(i / 3, 49)});
    for (uint32_t i = 0; i < 24; ++i) b.push_back({2696 + 16 * i, 16, band(i / 3, 49)});
    for (uint32_t i = 0; i < 8; ++i) b.push_back({3080 + 16 * i, 16, band(i, 51)});
    for (uint32_t i = 0; i < 8; ++i) b.push_back({3208 + 16 * i, 16, band(i, 52)});
    for (uint32_t i = 0; i < 8; ++i) b.push_back({3336 + 32 * i, 32, band(i, 52)});
    for (uint32_t i = 0; i < 8; ++i) b.push_back({3592 + 32 * i, 32, band(i, 52)});
    // The row at 4608 has size 0 because the output text varies in length; old_chd_image() takes
    // it as everything up to the end.
    const chd_block_t tail[] = {
        {3848, 12, 1},   {3860, 32, 1},   {3892, 16, 1},   {3908, 16, 1},   {3924, 32, 1, 30},
        {3956, 32, 48},  {3988, 32, 49},  {4020, 16, 49},  {4036, 512, 1, 55, 1'000'000'000},
        {4548, 16, 57},  {4564, 8, 57},   {4572, 8, 1, 43}, {4580, 8, 48},  {4588, 8, 49},
        {4596, 4, 49},   {4600, 4, 1},    {4604, 4, 1},    {4608, 0, 1},
    };
    b.insert(b.end(), std::begin(tail), std::end(tail));
    return b;
  }();
  return blocks;
}

// current must be a full image in the present form, since the offsets are applied to it without a
// range check.
bytes_t old_chd_image(const bytes_t& current, uint32_t version) {
  bytes_t out;
  for (const auto& b : chd_blocks()) {
    if (version < b.from) continue;
    size_t size = b.size ? b.size : current.size() - b.offset;
    const uint8_t* at = current.data() + b.offset;
    if (b.offset == 0) {
      const uint8_t* v = reinterpret_cast<const uint8_t*>(&version);
      out.insert(out.end(), v, v + 4);
    } else if (version < b.wide_from) {
      for (size_t i = 0; i < size; i += 8) {
        int64_t wide;
        std::memcpy(&wide, at + i, 8);
        // A matrix entry of 100,000,000,000 becomes 100 with the divisor 1,000,000,000. The
        // quotient has to fit in 32 bits, and any remainder is dropped.
        int32_t narrow = int32_t(wide / b.narrow_div);
        const uint8_t* n = reinterpret_cast<const uint8_t*>(&narrow);
        out.insert(out.end(), n, n + 4);
      }
    } else {
      out.insert(out.end(), at, at + size);
    }
    // Version 56 has 12 extra bytes right after the matrix. Their filler is not zero, so a reader
    // taking them for fields gets visibly wrong values.
    if (b.offset == 4036 && version == 56) out.insert(out.end(), 12, 0xA5);
  }
  return out;
}

bytes_t serialized(const ch_div_params_t& p) {
  bytes_t out;
  p.serialize(out);
  return out;
}

ch_div_params_t changed_profile() {
  ch_div_params_t p;
  int64_t k = 7;
  // Returns 10, 13, 16 and so on, a new number each time, so swapped or skipped fields show up.
  // The sequence restarts with every call of changed_profile(), which makes two results equal; a
  // fill added in the middle shifts all later values.
  auto next = [&] { return k += 3; };
  auto u32s = [&](uint32_t* a, size_t n) { for (size_t i = 0; i < n; ++i) a[i] = uint32_t(next()); };
  auto i64s = [&](int64_t* a, size_t n) { for (size_t i = 0; i < n; ++i) a[i] = next() * 1'000'003; };
  // Eighths are exact in binary, so these doubles can be compared without a tolerance.
  auto f64s = [&](double* a, size_t n) { for (size_t i = 0; i < n; ++i) a[i] = double(next()) / 8; };
  auto fixed = [&](fixed4_t& f) { i64s(f.value, 4); u32s(f.digits, 4); };
  p.name = L"Room \u30c6\u30b9\u30c8";
  p.ways = 4;
  p.bits = 20;
  p.out_samp = 96000;
  u32s(p.mask, 8);
  p.filter_type = 1;
  u32s(p.lp_filter_types, 4);
  u32s(p.hp_filter_types, 4);
  u32s(p.lp_enable, 4);
  u32s(p.hp_enable, 4);
  u32s(p.lp_param, 4);
  u32s(p.hp_param, 4);
  i64s(p.lp_xover_i64, 4);
  i64s(p.hp_xover_i64, 4);
  u32s(p.invs, 4);
  i64s(p.eq_hi_l_i64, 4);
  i64s(p.eq_hi_l2_i64, 4);
  u32s(p.lp_param2, 4);
  u32s(p.hp_param2, 4);
  for (auto& b : p.eq_ls_i64) { i64s(b.freq, 4); i64s(b.q, 4); i64s(b.gain, 4); }
  u32s(p.link, 3);
  // One negative and one positive value per way, so a lost sign is noticed.
  for (auto& d : p.delay) { d[0] = int32_t(-next()); d[1] = int32_t(next()); }
  u32s(p.way_param, 4);
  i64s(p.coef_e11, 2);
  i64s(p.volume_i64, 4);
  // Fills the 8 by 8 matrix as one run of 64 values, row after row.
  i64s(&p.matrix[0][0], 64);
  i64s(p.balance.value, 2);
  u32s(p.balance.digits, 2);
  p.master_vol_i64 = -next();
  p.flag_a = 5;
  p.flag_b = 6;
  f64s(p.lp_xover_f64, 4);
  f64s(p.hp_xover_f64, 4);
  f64s(p.eq_hi_l_f64, 4);
  f64s(p.eq_hi_l2_f64, 4);
  for (auto& b : p.eq_ls_f64) { f64s(b.freq, 4); f64s(b.q, 4); f64s(b.gain, 4); }
  f64s(p.volume_f64, 4);
  p.master_vol_f64 = 0.25;
  p.acc = 0;
  u32s(p.lp_option, 4);
  u32s(p.hp_option, 4);
  for (auto* f : {&p.lp_xover, &p.hp_xover, &p.lp_q, &p.hp_q, &p.eq_hi_l, &p.eq_hi_l2}) fixed(*f);
  for (auto& b : p.eq_ls) { u32s(b.type, 4); fixed(b.freq); fixed(b.q); fixed(b.gain); }
  for (auto& o : p.eq_ls_opt) u32s(o, 4);
  for (auto& bw : p.eq_ls_bw) fixed(bw);
  fixed(p.volume);
  p.master_vol = {-next(), 12};
  p.output = L"Wasapi-E: \u30b9\u30d4\u30fc\u30ab\u30fc (USB)";
  return p;
}

// Based on the module's folder, so the tests do not depend on the current directory.
std::wstring fixture_dir() { return get_module_dir() + L"fixtures\\"; }

bytes_t to_bytes(const std::string& s) { return bytes_t(s.begin(), s.end()); }

}  // namespace g_t::test
