// "config_ch_div.ini": the keys and their defaults as written into a first run's missing folder, the round
// trip of every value, the version rule, rewriting only what changed, shrinking lists, and the ranges
// that reading applies to damaged values.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ch_div/settings/config_keys.h"
#include "ch_div/settings/config_params.h"
#include "tests/core/settings/settings_files.h"

namespace {

using g_t::config_params_t;
using g_t::device_values_t;
using g_t::test::parse_ini;
using g_t::test::write_utf16;

// One stored key with its place in the file. The defaulted equality lets two vectors of these be
// compared element by element, so the order of the keys counts as well as their text.
struct entry_t {
  std::wstring section, key, value;
  bool operator==(const entry_t&) const = default;
};

// Gives every value one of its own, away from any default; texts carry Japanese characters.
struct changer_t {
  // Shared by all the overloads and raised before each use, so no number is handed out twice and a
  // value stored under another key's name shows up as a mismatch.
  int n = 0;
  std::wstring text() { return L"入力" + std::to_wstring(++n); }
  // Numbers start at 1001, well above the numeric defaults the first test lists, the largest of
  // which is 125.
  void value(const wchar_t*, const wchar_t*, int& v) { v = 1000 + ++n; }
  void value(const wchar_t*, const wchar_t*, std::wstring& v) { v = text(); }
  void device_list(const wchar_t*, const wchar_t*, device_values_t& list) {
    // Two entries, one of them negative, so that order and sign are both put to the test. Braced
    // initializers run left to right: starting from n = 0 the list becomes {入力1, 12}, {入力3, -14}.
    list = {{text(), 10 + ++n}, {text(), -(10 + ++n)}};
  }
};

// The members initialize in declaration order and each builds on the one before: `dir` needs
// `sandbox`, and `file` is `dir` with the name appended directly, so `dir` has to end in a
// separator.
struct config_ch_div_ini : ::testing::Test {
  g_t::test::sandbox_t sandbox{"chcfg"};
  std::wstring dir = sandbox.user_dir();  // not there yet
  std::wstring file = dir + L"config_ch_div.ini";
  // For tests that put a file in place by hand before reading. The others leave the folder
  // missing, so that write() has to create it.
  void make_dir() { sandbox.make_user_dir(); }
};

TEST_F(config_ch_div_ini, a_first_write_makes_the_folder_and_stores_every_key_under_its_name_with_its_default) {
  config_params_t c(dir);
  c.write();
  const std::string bytes = g_t::test::read_file_bytes(file);
  ASSERT_GE(bytes.size(), 2u);
  // The byte order mark of little-endian UTF-16.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  g_t::test::ini_contents_t ini = parse_ini(file);
  std::vector<entry_t> stored;
  for (auto& [section, key] : ini.keys) stored.push_back({section, key, ini.at(section, key)});
  // An empty list stores its size key alone, with no name or value keys, so the four lists add
  // just four lines here.
  const std::vector<entry_t> expected = {
      {L"application", L"ver", L"2"},
      {L"application", L"lang", L"jpn.lang"},
      {L"application", L"font", L"default font"},
      {L"application", L"dpi", L"96"},
      {L"application", L"is_dpi_abs", L"0"},
      {L"application", L"is_transparent", L"1"},
      {L"application", L"topmost", L"0"},
      {L"player", L"player_audio_input", L""},
      {L"player", L"player_audio_input_take_over", L"1"},
      {L"player", L"player_audio_output", L""},
      {L"player", L"player_audio_output_take_over", L"1"},
      {L"player", L"player_audio_auto_input_mute", L"0"},
      {L"player", L"player_audio_wasapi_buffer_size", L"100"},
      {L"player", L"player_audio_dsound_buffer_size", L"125"},
      {L"player", L"player_audio_volumes_size", L"0"},
      {L"player", L"player_audio_pre_volumes_size", L"0"},
      {L"player", L"player_audio_mutes_size", L"0"},
      {L"player", L"player_audio_is_soft_volumes_size", L"0"},
  };
  EXPECT_EQ(stored, expected);
}

TEST_F(config_ch_div_ini, every_value_is_written_and_read_back_and_an_unchanged_rewrite_keeps_every_byte) {
  config_params_t c(dir);
  changer_t changer;
  g_t::visit_ch_div_config_keys(c, changer);
  // Buffer lengths inside the range that reading keeps.
  c.player_audio_wasapi_buffer_size = 250;
  // Differs from the other buffer length, so that mixing up the two keys would fail the checks
  // below.
  c.player_audio_dsound_buffer_size = 4000;
  c.write();
  const std::string first = g_t::test::read_file_bytes(file);

  config_params_t r(dir);
  EXPECT_EQ(static_cast<const g_t::ch_div_config_values_t&>(r).lang, c.lang);
  EXPECT_EQ(r.player_audio_input, c.player_audio_input);
  EXPECT_EQ(r.topmost, c.topmost);
  EXPECT_EQ(r.player_audio_auto_input_mute, c.player_audio_auto_input_mute);
  EXPECT_EQ(r.player_audio_wasapi_buffer_size, 250);
  EXPECT_EQ(r.player_audio_dsound_buffer_size, 4000);
  // Reading tidies the lists, which reverses them; soft-volume switches stay as stored.
  EXPECT_EQ(r.player_audio_volumes, device_values_t(c.player_audio_volumes.rbegin(), c.player_audio_volumes.rend()));
  EXPECT_EQ(r.player_audio_is_soft_volumes, c.player_audio_is_soft_volumes);

  // `r` holds the volumes in the opposite order to `c`, yet writing it has to give the same bytes:
  // loading and saving must not flip the list on disk. Comparing whole files also covers the
  // values that have no check of their own above.
  r.write();
  EXPECT_EQ(g_t::test::read_file_bytes(file), first);
}

TEST_F(config_ch_div_ini, only_a_file_whose_version_is_present_and_not_1_is_read) {
  make_dir();
  struct case_t {
    const wchar_t* ver_line;
    int dpi;
  } cases[] = {
      {L"", 96}, {L"ver=1\n", 96}, {L"ver=0\n", 120}, {L"ver=2\n", 120}, {L"ver=3\n", 120},
  };
  // dpi tells whether the file was read: 120 is the stored value, 96 the default that stays when
  // the file is ignored. A missing version counts like 1, while 0 and the later 3 are accepted.
  for (auto& k : cases) {
    write_utf16(file, std::wstring(L"[application]\n") + k.ver_line + L"dpi=120\n");
    config_params_t c(dir);
    EXPECT_EQ(c.dpi, k.dpi) << k.ver_line;
  }
}

// A list of `n` entries "d0".."d{n-1}" with values 0..n-1, one value replaced by `odd_value` at `odd_at`.
std::wstring volumes_file(int n, int odd_at, int odd_value) {
  std::wstring text = L"[application]\nver=2\n[player]\nplayer_audio_volumes_size=" + std::to_wstring(n) + L"\n";
  for (int i = 0; i < n; ++i) {
    std::wstring index = std::to_wstring(i);
    text += L"player_audio_volumes_name[" + index + L"]=d" + index + L"\n";
    // With `odd_at` at -1 no index matches, and each value equals its index.
    text += L"player_audio_volumes_value[" + index + L"]=" + std::to_wstring(i == odd_at ? odd_value : i) + L"\n";
  }
  return text;
}

TEST_F(config_ch_div_ini, writing_3_entries_over_5_removes_the_surplus_keys_up_to_a_value_holding_100000) {
  make_dir();
  struct case_t {
    const char* label;
    int odd_at, odd_value;
    std::vector<int> names_left, values_left;  // surplus indices (3, 4) that keep their key
  } cases[] = {
      {"plain surplus", -1, 0, {}, {}},
      {"100000 at 3 stops at once", 3, 100000, {4}, {3, 4}},
      {"100000 at 4 stops there", 4, 100000, {}, {4}},
      {"99999 is an ordinary value", 3, 99999, {}, {}},
  };
  // The expected leftovers follow from the order of removal: at each surplus index the name goes
  // first, then the value is looked at, and 100000 ends the sweep. With it at index 3, name 3 is
  // gone, but value 3 and both keys of index 4 stay.
  for (auto& k : cases) {
    write_utf16(file, volumes_file(5, k.odd_at, k.odd_value));
    config_params_t c(dir);
    // Reading reverses the list; keep entries that write back under indices 0..2.
    c.player_audio_volumes = {{L"a", 1}, {L"b", 2}, {L"c", 3}};
    c.write();
    g_t::test::ini_contents_t ini = parse_ini(file);
    EXPECT_EQ(ini.at(L"player", L"player_audio_volumes_size"), L"3") << k.label;
    for (int i = 3; i < 5; ++i) {
      std::wstring index = std::to_wstring(i);
      bool name_left = std::find(k.names_left.begin(), k.names_left.end(), i) != k.names_left.end();
      bool value_left = std::find(k.values_left.begin(), k.values_left.end(), i) != k.values_left.end();
      // Compared for equality with the expectation, so a key removed by mistake fails just like
      // one left behind.
      EXPECT_EQ(ini.has(L"player", L"player_audio_volumes_name[" + index + L"]"), name_left) << k.label << " " << i;
      EXPECT_EQ(ini.has(L"player", L"player_audio_volumes_value[" + index + L"]"), value_left) << k.label << " " << i;
    }
  }
}

TEST_F(config_ch_div_ini, damaged_buffer_lengths_and_list_counts_are_taken_as_the_nearest_bound) {
  make_dir();
  struct case_t {
    const wchar_t* stored;
    int buffer_ms;
    size_t list_size;
  } cases[] = {
      {L"0", 100, 0}, {L"-5", 100, 0}, {L"99", 100, 99}, {L"100", 100, 100},
      {L"2500", 2500, 1024}, {L"5000", 5000, 1024}, {L"99999", 5000, 1024},
  };
  // One number is stored under three keys with different limits: 100 to 5000 for the buffer
  // lengths, 0 to 1024 for the list count. So 99 is raised to 100 as a length but kept as a count,
  // and 2500 is kept as a length but cut to 1024 as a count.
  for (auto& k : cases) {
    std::wstring v = k.stored;
    write_utf16(file, L"[application]\nver=2\n[player]\nplayer_audio_wasapi_buffer_size=" + v +
                          L"\nplayer_audio_dsound_buffer_size=" + v + L"\nplayer_audio_is_soft_volumes_size=" + v +
                          L"\n");
    config_params_t c(dir);
    EXPECT_EQ(c.player_audio_wasapi_buffer_size, k.buffer_ms) << v;
    EXPECT_EQ(c.player_audio_dsound_buffer_size, k.buffer_ms) << v;
    // Soft-volume switches are not tidied, so every read entry stays (each with an empty name).
    EXPECT_EQ(c.player_audio_is_soft_volumes.size(), k.list_size) << v;
  }
}

TEST_F(config_ch_div_ini, per_profile_values_match_names_without_regard_to_case_and_are_tidied_as_in_the_main_program) {
  config_params_t c(dir);
  c.set_volume(L"Main", -500);
  // Replaces the value set under "Main", since the names differ only in case; the lookup below
  // then finds -700.
  c.set_volume(L"MAIN", -700);
  c.set_volume(L"", -1);
  c.set_mute(L"Main", true);
  EXPECT_EQ(c.get_volume(L"main"), -700);
  EXPECT_TRUE(c.get_mute(L"mAIN"));
  EXPECT_EQ(c.get_pre_volume(L"unknown"), 0);
  c.player_audio_volumes = {{L"A", 1}, {L"B", 2}, {L"a", 3}, {L"", 4}};
  c.player_audio_is_soft_volumes = c.player_audio_volumes;
  // The expected result matches a walk from the back: the empty name is dropped, "a" and "B" are
  // kept, and "A" is dropped as a repeat of "a". The last of several equal names therefore wins,
  // and the survivors end up in reverse order.
  c.cleanup_audio_values();
  EXPECT_EQ(c.player_audio_volumes, (device_values_t{{L"a", 3}, {L"B", 2}}));
  // Still four: neither the empty name nor the repeated one is taken out of this list.
  EXPECT_EQ(c.player_audio_is_soft_volumes.size(), 4u);
}

}  // namespace
