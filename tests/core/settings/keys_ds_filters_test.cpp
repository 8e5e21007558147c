// "keys.ini" and "ds_filters.ini": the version rule, round trips with added, changed and removed
// entries, the built-in wheel bindings, and a binding count larger than the table.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <vector>

#include "core/settings/config_params.h"
#include "tests/core/settings/settings_files.h"

namespace {

using g_t::config_params_t;
using g_t::key_t;
using g_t::test::parse_ini;
using g_t::test::write_utf16;

// command, message, code, Shift, Ctrl, Alt
using row_t = std::array<int, 6>;
// Takes key bindings and filter profiles from file to object and back, comparing the result with
// expected lists. A binding is flattened to six numbers, so one vector comparison covers count,
// order and fields. Tests seed a file with write_utf16 or let an object write it, then build
// another object over the same folder to see what a reader gets. Where the stored text itself
// matters, parse_ini reads it without going through the settings code.
row_t row(const key_t& k) { return {k.command, k.message, k.subcode, k.shift, k.ctrl, k.alt}; }
std::vector<row_t> rows(const key_t* begin, const key_t* end) {
  std::vector<row_t> out;
  for (auto* k = begin; k != end; ++k) out.push_back(row(*k));
  return out;
}
// Covers the slots below keys_size; what lies in later slots has to be checked separately.
std::vector<row_t> bindings(const config_params_t& c) { return rows(c.keys, c.keys + c.keys_size); }
std::vector<row_t> builtin() {
  auto b = g_t::builtin_keys();
  return rows(b.rows, b.rows + b.size);
}
// A wheel message with no modifier held. The code in k[2], the wheel direction, plays no part.
bool is_plain_wheel(const row_t& k) { return k[1] == 522 && !k[3] && !k[4] && !k[5]; }

struct key_files : ::testing::Test, g_t::test::settings_folder_t {};

TEST_F(key_files, a_keys_file_of_version_1_gives_the_builtin_bindings_and_the_next_write_stores_version_2) {
  // Holds one binding that is not expected back: version 1 content is ignored, its count included.
  write_utf16(keys, L"[keys]\nver=1\nkeys_size=1\nkeys_cmd[0]=3004\nkeys_code[0]=256\nkeys_sub_cmd[0]=80\n");
  config_params_t c(dir);
  EXPECT_EQ(bindings(c), builtin());
  c.write();
  auto file = parse_ini(keys);
  EXPECT_EQ(file.at(L"keys", L"ver"), L"2");
  EXPECT_EQ(file.at(L"keys", L"keys_size"), L"41");
  EXPECT_EQ(file.at(L"keys", L"keys_cmd[40]"), L"5024");
  EXPECT_EQ(file.at(L"keys", L"keys_is_ctrl[40]"), L"1");
  // Read back, the two plain wheel bindings of the built-in table are gone.
  config_params_t r(dir);
  std::vector<row_t> expected = builtin();
  // The 41 rows just written come back as 39, in their old order.
  std::erase_if(expected, is_plain_wheel);
  EXPECT_EQ(bindings(r), expected);
}

TEST_F(key_files, bindings_round_trip_with_added_changed_and_removed_rows) {
  std::vector<row_t> expected;
  {
    config_params_t c(dir);
    c.write();
    // Edits a second object that has read the file, because its plain wheel rows are already gone.
    // Rows taken from the first object would include them, and they would not survive the final
    // read.
    config_params_t r(dir);
    // Change the first row, remove the second, add one at the end.
    r.keys[0] = {14, 256, 'M', 0, 1, 0};
    // Closes the gap left by row 1 by moving the later rows down one slot. This leaves a stale
    // duplicate in the last counted slot, which the next line overwrites.
    std::copy(r.keys + 2, r.keys + r.keys_size, r.keys + 1);
    // Ctrl is set here, so this wheel row is not a plain one and survives reading.
    r.keys[r.keys_size - 1] = {2049, 522, 1, 0, 1, 0};
    r.keys[r.keys_size] = {1060, 524, 2, 1, 1, 1};
    ++r.keys_size;
    expected = bindings(r);
    r.write();
  }
  config_params_t c(dir);
  EXPECT_EQ(bindings(c), expected);
  EXPECT_EQ(c.keys[c.keys_size].command, 1);
  // 77 is the character code of 'M': codes are stored as decimal numbers.
  EXPECT_EQ(parse_ini(keys).at(L"keys", L"keys_sub_cmd[0]"), L"77");
}

TEST_F(key_files, reading_drops_plain_wheel_bindings_keeps_others_and_fills_missing_keys_from_a_fresh_slot) {
  // Rows 0 and 2 are plain wheel bindings and go. Row 1 is the same as row 0 but with Ctrl, and
  // row 3 has another message, so both stay. Row 4 names no command and must get 1, the value of a
  // fresh slot, not one left there by a dropped or moved row.
  write_utf16(keys,
              L"[keys]\nver=2\nkeys_size=5\n"
              L"keys_cmd[0]=2051\nkeys_code[0]=522\nkeys_sub_cmd[0]=-1\n"
              L"keys_cmd[1]=2051\nkeys_code[1]=522\nkeys_sub_cmd[1]=-1\nkeys_is_ctrl[1]=1\n"
              L"keys_cmd[2]=2052\nkeys_code[2]=522\nkeys_sub_cmd[2]=1\n"
              L"keys_cmd[3]=2052\nkeys_code[3]=256\nkeys_sub_cmd[3]=1\n"
              L"keys_code[4]=256\nkeys_sub_cmd[4]=65\n");
  config_params_t c(dir);
  std::vector<row_t> expected = {{2051, 522, -1, 0, 1, 0}, {2052, 256, 1, 0, 0, 0}, {1, 256, 65, 0, 0, 0}};
  EXPECT_EQ(bindings(c), expected);
  // Five rows were read and three kept, so slots 3 and 4 must look untouched again.
  EXPECT_EQ(row(c.keys[3]), row(key_t{}));
  EXPECT_EQ(row(c.keys[4]), row(key_t{}));
}

TEST_F(key_files, a_binding_count_beyond_the_1024_slots_reads_the_first_1024) {
  // Covers a count far above the table, one exactly at its limit, and a negative one, which reads
  // as no bindings.
  for (auto [size, expected] : {std::pair{L"100000", 1024}, {L"1024", 1024}, {L"-5", 0}}) {
    write_utf16(keys, std::wstring(L"[keys]\nver=2\nkeys_size=") + size + L"\nkeys_cmd[0]=3004\nkeys_cmd[1023]=3008\n");
    config_params_t c(dir);
    ASSERT_EQ(c.keys_size, expected);
    if (expected) {
      EXPECT_EQ(c.keys[0].command, 3004);
      // The file has no keys for slot 1, yet it lies within the count, so it holds the default
      // command.
      EXPECT_EQ(c.keys[1].command, 1);
      EXPECT_EQ(c.keys[1023].command, 3008);
    }
  }
}

struct filter_files : ::testing::Test, g_t::test::settings_folder_t {};

// Copies the profiles out of their pointers; comparing the pointers themselves would compare
// addresses, not contents.
std::vector<g_t::ds_filter_t> profiles(const config_params_t& c) {
  std::vector<g_t::ds_filter_t> out;
  for (auto& p : c.ds_filters) out.push_back(*p);
  return out;
}

TEST_F(filter_files, profiles_round_trip_and_a_shrunk_list_leaves_no_keys_behind) {
  std::vector<g_t::ds_filter_t> three = {{L"映像", {L"LAV Video", L"madVR", L"ffdshow", L"字幕"}},
                                          {L"audio", {L"LAV Audio"}},
                                          {L"empty", {}}};
  {
    config_params_t c(dir);
    for (auto& p : three) c.ds_filters.push_back(std::make_unique<g_t::ds_filter_t>(p));
    c.write();
  }
  auto file = parse_ini(ds_filters);
  EXPECT_EQ(file.at(L"ds_filters", L"ver"), L"1");
  EXPECT_EQ(file.at(L"ds_filters", L"filter[0][3]"), L"字幕");
  config_params_t c(dir);
  EXPECT_EQ(profiles(c), three);
  // Down to one profile of two filters.
  c.ds_filters.resize(1);
  // With the resize above, this leaves one profile of two filters where the file on disk still has
  // three profiles, the first with four filters.
  c.ds_filters[0]->filters.resize(2);
  c.ds_filters[0]->name = L"changed";
  c.write();
  file = parse_ini(ds_filters);
  std::vector<std::wstring> keys;
  for (auto& [s, k] : file.keys) keys.push_back(k);
  // The complete key list in file order is compared, so a leftover such as name[1] or filter[0][2]
  // would fail the test.
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"ver", L"size", L"name[0]", L"size[0]", L"filter[0][0]", L"filter[0][1]"}));
  config_params_t r(dir);
  EXPECT_EQ(profiles(r), (std::vector<g_t::ds_filter_t>{{L"changed", {L"LAV Video", L"madVR"}}}));
}

TEST_F(filter_files, the_version_is_not_looked_at_and_missing_keys_read_empty) {
  // Profile 0 announces two filters but gives one, and profile 1 has neither a name nor its one
  // filter. The announced sizes hold, and the gaps become empty strings.
  write_utf16(ds_filters, L"[ds_filters]\nver=5\nsize=2\nname[0]=a\nsize[0]=2\nfilter[0][0]=x\nsize[1]=1\n");
  config_params_t c(dir);
  EXPECT_EQ(profiles(c), (std::vector<g_t::ds_filter_t>{{L"a", {L"x", L""}}, {L"", {L""}}}));
}

}  // namespace
