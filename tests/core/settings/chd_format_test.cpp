// The current ".chd" byte form: the golden default image, round trips, cut input and rejected versions.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings/ch_div_params.h"
#include "tests/core/settings/chd_test_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::bytes_t;
using g_t::test::serialized;

// Checks the profile's byte form against a stored file, then by writing, reading and writing
// again. at() picks single values out of an image, and chd_blocks() supplies the block boundaries
// for the cut-input test. An image is 4608 bytes of fixed fields, then a character count, the
// output text and a two-byte terminator. Tests compare whole images where they can, since
// operator== passes over some of the stored fields.
template <class T>
T at(const bytes_t& b, size_t offset) {
  T v;
  // memcpy allows offsets such as 3 or 4108 that are not multiples of the value's size. Nothing
  // checks the range, so the image must reach past offset + sizeof(T).
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

TEST(chd_format, layout_table_of_the_tests_covers_every_byte_once) {
  uint32_t next = 0;
  for (auto& b : g_t::test::chd_blocks()) {
    EXPECT_EQ(b.offset, next);
    next = b.offset + b.size;
  }
  // The last block has size 0, standing for the variable part, so the sum stops where the output
  // count begins.
  EXPECT_EQ(next, 4608u);
}

TEST(chd_format, default_profile_matches_the_golden_file_byte_for_byte) {
  bytes_t golden = g_t::test::to_bytes(g_t::test::read_file_bytes(g_t::test::fixture_dir() + L"default_v58.chd"));
  // 4608 fixed bytes, a 4-byte count of 0 and the 2-byte terminator.
  ASSERT_EQ(golden.size(), 4614u);
  bytes_t b = serialized(ch_div_params_t());
  ASSERT_EQ(b.size(), 4614u);
  EXPECT_TRUE(b == golden);
  for (size_t i = 0; i < b.size() && i < golden.size(); ++i)
    if (b[i] != golden[i]) {
      ADD_FAILURE() << "first difference at offset " << i;
      break;
    }
  // A few fields at their documented places.
  EXPECT_EQ(at<uint32_t>(b, 0), 58u);
  EXPECT_EQ(at<uint32_t>(b, 4), 3u);
  EXPECT_EQ(at<uint32_t>(b, 8), 16u);
  EXPECT_EQ(at<uint32_t>(b, 12), 192000u);
  EXPECT_EQ(at<uint32_t>(b, 16), 1u);
  EXPECT_EQ(at<int64_t>(b, 312), 50'000'000'000'000'000);  // lp_xover way 0
  EXPECT_EQ(at<uint32_t>(b, 376), 14u);
  EXPECT_EQ(at<double>(b, 1352 + 32), 0.70710678118654752440);  // band 1 q, older double form
  for (int w = 0; w < 4; ++w) EXPECT_EQ(at<uint32_t>(b, 3592 + 4 * w), 18u);  // band 1 bandwidth digits
  // Band 1's digit block is 32 bytes long but has only 16 bytes of digits. The other 16, at 3608
  // and 3616, repeat the first two bandwidth values of band 2.
  EXPECT_EQ(at<int64_t>(b, 3608), 1'000'000'000'000'000'000);
  EXPECT_EQ(at<int64_t>(b, 3616), 1'000'000'000'000'000'000);
  // Rows have eight values, so [1][1] is value 9 and lies at 4036 + 72 = 4108.
  EXPECT_EQ(at<int64_t>(b, 4036 + 8 * 9), 100'000'000'000);  // matrix[1][1]
  EXPECT_EQ(at<int64_t>(b, 4588), 1'000'000'000'000'000'000);
  EXPECT_EQ(at<uint32_t>(b, 4596), 18u);
  EXPECT_EQ(at<uint32_t>(b, 4608), 0u);
  EXPECT_EQ(at<uint16_t>(b, 4612), 0u);
}

TEST(chd_format, serialize_appends_to_what_the_vector_holds) {
  bytes_t b = {1, 2, 3};
  ch_div_params_t().serialize(b);
  ASSERT_EQ(b.size(), 3u + 4614u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(at<uint32_t>(b, 3), 58u);
}

TEST(chd_format, default_and_fully_changed_profiles_survive_a_round_trip) {
  for (const ch_div_params_t& p : {ch_div_params_t(), g_t::test::changed_profile()}) {
    bytes_t b = serialized(p);
    ch_div_params_t r;
    ASSERT_TRUE(r.deserialize(b.data(), b.size()));
    r.name = p.name;  // the file name carries the name, not the bytes
    EXPECT_EQ(r, p);
    EXPECT_EQ(serialized(r), b);  // older forms and state words included
  }
  ch_div_params_t p = g_t::test::changed_profile();
  EXPECT_EQ(p.bits, 20u);
  bytes_t b = serialized(p);
  // The count is in characters, not bytes: this output has 21, which makes 4614 + 42 = 4656 bytes.
  EXPECT_EQ(b.size(), 4614u + 2 * p.output.size());
  EXPECT_EQ(at<uint32_t>(b, 4608), p.output.size());
}

TEST(chd_format, unknown_versions_and_inputs_under_four_bytes_are_rejected_untouched) {
  ch_div_params_t p = g_t::test::changed_profile();
  bytes_t image = serialized(p);
  // The last two are negative when read as signed, so a signed test for "above 58" alone would let
  // them through.
  for (uint32_t version : {0u, 59u, 0x80000000u, 0xFFFFFFFFu}) {
    bytes_t b = serialized(ch_div_params_t());
    std::memcpy(b.data(), &version, 4);
    ch_div_params_t r = p;
    EXPECT_FALSE(r.deserialize(b.data(), b.size())) << version;
    EXPECT_EQ(serialized(r), image) << version;
  }
  bytes_t b = serialized(ch_div_params_t());
  for (size_t n = 0; n < 4; ++n) {
    ch_div_params_t r = p;
    EXPECT_FALSE(r.deserialize(b.data(), n));
    EXPECT_EQ(serialized(r), image);
  }
  ch_div_params_t r = p;
  EXPECT_FALSE(r.deserialize(nullptr, 0));
}

TEST(chd_format, four_bytes_holding_the_version_keep_every_field_but_empty_the_output) {
  ch_div_params_t p = g_t::test::changed_profile();
  bytes_t b = serialized(ch_div_params_t());
  ch_div_params_t r = p;
  ASSERT_TRUE(r.deserialize(b.data(), 4));
  EXPECT_TRUE(r.output.empty());
  r.output = p.output;
  EXPECT_EQ(serialized(r), serialized(p));
}

// Cut at every length: the blocks wholly before the cut are read, every later field keeps its value.
TEST(chd_format, a_file_cut_anywhere_reads_only_the_blocks_before_the_cut) {
  const ch_div_params_t p = g_t::test::changed_profile();
  const bytes_t full = serialized(p);
  const bytes_t defaults = serialized(ch_div_params_t());
  for (size_t cut = 4; cut < full.size(); ++cut) {
    ch_div_params_t r;
    ASSERT_TRUE(r.deserialize(full.data(), cut)) << cut;
    size_t boundary = 4;
    // A block counts only when it lies wholly before the cut. The size test skips the variable
    // part, so cuts past 4608 still expect an empty output, even when just the terminator is
    // incomplete.
    for (auto& b : g_t::test::chd_blocks())
      if (b.size && b.offset + b.size <= cut) boundary = b.offset + b.size;
    bytes_t expected = defaults;
    std::copy(full.begin(), full.begin() + boundary, expected.begin());
    // The last bandwidth-digit block carries the first two way volumes, which land there too.
    if (boundary >= 3848) std::copy(full.begin() + 3988, full.begin() + 4004, expected.begin() + 3988);
    // Each bandwidth-digit block repeats the first two values of the unit after it.
    for (size_t b = 0; b < 8; ++b) {
      // Band b's digit block takes its second half from the next band's bandwidth values, the last
      // band's from the way volumes: 3368 goes to 3608, and 3988 to 3832. The source is expected,
      // not full, because the writer repeats what the profile holds after the cut. The volume copy
      // above must come first, as the last band reads its result.
      size_t next = b < 7 ? 3336 + 32 * (b + 1) : 3988;
      std::copy(expected.begin() + next, expected.begin() + next + 16, expected.begin() + 3592 + 32 * b + 16);
    }
    bytes_t got = serialized(r);
    ASSERT_EQ(got.size(), expected.size()) << cut;
    if (got != expected) {
      // The sizes are equal and the images differ, so this loop stops before the end.
      size_t i = 0;
      while (got[i] == expected[i]) ++i;
      FAIL() << "cut at " << cut << ": first wrong byte at " << i;
    }
  }
}

TEST(chd_format, output_count_beyond_the_bytes_empties_the_output) {
  ch_div_params_t p;
  p.output = L"Wasapi: Speakers";
  bytes_t b = serialized(p);
  // 17 characters would just fill the 34 bytes left, but the terminator needs 2 more. 0x80000000
  // doubled wraps to 0 in 32 bits and would then seem to fit.
  for (uint32_t count : {17u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    bytes_t c = b;
    std::memcpy(c.data() + 4608, &count, 4);
    ch_div_params_t r;
    r.output = L"before";
    ASSERT_TRUE(r.deserialize(c.data(), c.size())) << count;
    EXPECT_TRUE(r.output.empty()) << count;
  }
  // The text ends at its first 0 unit.
  bytes_t c = b;
  // Unit 6 is the colon, at 4612 + 12 = 4624, so the six characters before it remain.
  c[4612 + 2 * 6] = c[4612 + 2 * 6 + 1] = 0;
  ch_div_params_t r;
  ASSERT_TRUE(r.deserialize(c.data(), c.size()));
  EXPECT_EQ(r.output, L"Wasapi");
}

}  // namespace
