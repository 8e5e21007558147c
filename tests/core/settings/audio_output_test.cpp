// The audio-output record's wire form, as the player sends it and the playback process receives it.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings/audio_output.h"
#include "tests/core/settings/chd_test_support.h"

namespace {

using g_t::test::bytes_t;

// Checks the audio-output record first byte by byte and then through serialize and deserialize
// together. wire() turns a record into bytes, which the tests compare with a hand-built image or
// cut, alter and read back. The bytes are a character count, two-byte characters, a two-byte
// terminator and five 4-byte fields, then a profile when kind is ch_div_kind. Input that is
// refused must leave the receiver as it was, so those tests give it marker values first.
bytes_t wire(const player_audio_output_t& o) {
  bytes_t b;
  o.serialize(b);
  return b;
}

// Low byte first: 1000 (0x3E8) becomes E8 03 00 00.
void put_u32(bytes_t& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

TEST(audio_output, plain_output_has_the_documented_58_bytes) {
  player_audio_output_t o(L"Wasapi: Speakers");
  bytes_t expected;
  put_u32(expected, 16);
  // A zero high byte is right only because this text is plain ASCII. The count of 16 leaves out
  // the terminator added below.
  for (wchar_t c : std::wstring(L"Wasapi: Speakers")) {
    expected.push_back(uint8_t(c));
    expected.push_back(0);
  }
  expected.insert(expected.end(), {0, 0});
  put_u32(expected, 0);     // kind
  put_u32(expected, 0);     // volume
  put_u32(expected, 0);     // mute
  put_u32(expected, 0);     // is_soft_volume
  put_u32(expected, 1000);  // pre_volume
  EXPECT_EQ(wire(o), expected);
  EXPECT_EQ(expected.size(), 58u);

  o.volume = -2500;
  o.mute = 1;
  o.is_soft_volume = 1;
  o.pre_volume = 1750;
  bytes_t b = wire(o);
  int32_t volume;
  // The name takes 4 + 32 + 2 bytes and kind 4, so volume starts at 42 and the other fields follow
  // at 46, 50 and 54.
  std::memcpy(&volume, b.data() + 42, 4);
  EXPECT_EQ(volume, -2500);
  EXPECT_EQ(b[46], 1);
  EXPECT_EQ(b[50], 1);
  EXPECT_EQ(b[54] | b[55] << 8, 1750);
}

TEST(audio_output, a_channel_divider_output_carries_its_profile) {
  player_audio_output_t o(L"Room");
  o.kind = player_audio_output_t::ch_div_kind;
  bytes_t b = wire(o);
  // 26 is count, terminator and five fields (4 + 2 + 20). Four characters add 8, so the profile
  // starts at 34 with its own version number.
  ASSERT_EQ(b.size(), 26u + 2 * 4 + 4614);
  EXPECT_EQ(bytes_t(b.begin() + 34, b.end()), g_t::test::serialized(o.params));
  EXPECT_EQ(b[34], 58);

  o.params = g_t::test::changed_profile();
  o.params.bits = 20;
  o.volume = -300;
  o.pre_volume = 900;
  b = wire(o);
  player_audio_output_t r;
  ASSERT_TRUE(r.deserialize(b.data(), b.size()));
  EXPECT_EQ(r.name, L"Room");
  EXPECT_EQ(r.kind, 1u);
  EXPECT_EQ(r.volume, -300);
  EXPECT_EQ(r.pre_volume, 900);
  EXPECT_EQ(r.params.bits, 20u);
  r.params.name = o.params.name;  // the profile's name travels as the record's name, not in its bytes
  EXPECT_EQ(r.params, o.params);
}

TEST(audio_output, undefined_kinds_travel_without_a_profile_and_are_rejected) {
  for (uint32_t kind : {2u, 3u, 0xFFFFFFFFu}) {
    player_audio_output_t o(L"Wasapi: X");
    o.kind = kind;
    bytes_t b = wire(o);
    EXPECT_EQ(b.size(), 26u + 2 * 9) << kind;
    player_audio_output_t r(L"before");
    r.volume = 5;
    EXPECT_FALSE(r.deserialize(b.data(), b.size())) << kind;
    EXPECT_EQ(r.name, L"before");
    EXPECT_EQ(r.kind, 0u);
    EXPECT_EQ(r.volume, 5);
  }
}

TEST(audio_output, a_channel_divider_record_without_a_readable_profile_is_rejected_untouched) {
  player_audio_output_t o(L"Room");
  o.kind = player_audio_output_t::ch_div_kind;
  bytes_t b = wire(o);
  bytes_t future = b;
  future[34] = 59;
  // In turn: no profile at all, three of the four version bytes, and a version one above the
  // accepted 58.
  for (const bytes_t& bad : {bytes_t(b.begin(), b.begin() + 34), bytes_t(b.begin(), b.begin() + 37), future}) {
    player_audio_output_t r(L"before");
    EXPECT_FALSE(r.deserialize(bad.data(), bad.size())) << bad.size();
    EXPECT_EQ(r.name, L"before");
    EXPECT_EQ(r.kind, 0u);
  }
}

TEST(audio_output, fields_missing_from_the_end_keep_their_values) {
  player_audio_output_t o(L"Wasapi: Speakers");
  bytes_t b = wire(o);
  player_audio_output_t r;
  r.volume = -100;
  r.mute = 1;
  r.is_soft_volume = 1;
  r.pre_volume = 500;
  // 38 is 4 + 32 + 2, the count, 16 characters and terminator, so none of the four values set
  // above is in the input.
  ASSERT_TRUE(r.deserialize(b.data(), 38));  // ends after kind 0
  EXPECT_EQ(r.name, L"Wasapi: Speakers");
  EXPECT_EQ(r.volume, -100);
  EXPECT_EQ(r.mute, 1u);
  EXPECT_EQ(r.is_soft_volume, 1u);
  EXPECT_EQ(r.pre_volume, 500);

  // Fewer than 4 bytes, or a count whose text is missing: an empty name, later fields untouched.
  for (size_t n : {0u, 3u, 4u, 20u}) {
    player_audio_output_t s(L"before");
    s.volume = 7;
    ASSERT_TRUE(s.deserialize(b.data(), n)) << n;
    EXPECT_TRUE(s.name.empty()) << n;
    EXPECT_EQ(s.volume, 7) << n;
  }
  bytes_t huge = b;
  // The count becomes 0xFF000010, far more characters than the 58 bytes hold. That empties the
  // name but is not a failure.
  huge[3] = 0xFF;  // count near 2^32
  player_audio_output_t s;
  EXPECT_TRUE(s.deserialize(huge.data(), huge.size()));
  EXPECT_TRUE(s.name.empty());
}

TEST(audio_output, selection_is_kept_in_memory_only) {
  player_audio_output_t a(L"Wasapi: X"), b(L"Wasapi: X");
  a.selected = true;
  EXPECT_EQ(wire(a), wire(b));
  bytes_t w = wire(a);
  ASSERT_TRUE(b.deserialize(w.data(), w.size()));
  EXPECT_FALSE(b.selected);
  ASSERT_TRUE(a.deserialize(w.data(), w.size()));
  EXPECT_TRUE(a.selected);
}

// Kind 0 is judged by the record's own name, kind 1 by the profile's output, so "Wasapi-E: Room"
// playing to "Wasapi: Speakers" is not exclusive. The prefix matches in any letter case and
// includes the space after the colon, but nothing has to follow it.
TEST(audio_output, exclusive_mode_is_read_from_the_device_that_plays) {
  struct {
    const wchar_t* name;
    uint32_t kind;
    const wchar_t* profile_output;
    bool exclusive;
  } cases[] = {
      {L"Wasapi-E: Speakers", 0, L"", true},
      {L"wasapi-e: Speakers", 0, L"", true},
      {L"WASAPI-E: ", 0, L"", true},
      {L"Wasapi-E:", 0, L"", false},
      {L"Wasapi: Speakers", 0, L"Wasapi-E: Speakers", false},
      {L"Room", 1, L"Wasapi-E: Speakers", true},
      {L"Wasapi-E: Room", 1, L"Wasapi: Speakers", false},
      {L"Room", 1, L"", false},
  };
  for (auto& c : cases) {
    player_audio_output_t o(c.name);
    o.kind = c.kind;
    o.params.output = c.profile_output;
    EXPECT_EQ(o.is_exclusive(), c.exclusive) << c.name << " / " << c.profile_output;
  }
}

}  // namespace
