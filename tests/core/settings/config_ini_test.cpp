// "config.ini": every key under its exact name with its default, the round trip of every value, the
// version rule, the byte-order mark, rewriting only what changed and shrinking lists.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/settings/config_keys.h"
#include "core/settings/config_params.h"
#include "tests/core/settings/settings_files.h"

namespace {

using g_t::config_params_t;
using g_t::test::parse_ini;
using g_t::test::write_utf16;

// Tests how config_params_t keeps its settings in a UTF-16 ini file. A setting is compared as an
// entry of section, key and text: expected_keys lists the defaults, while collector_t reads a live
// object into the same form and changer_t gives it new values, both driven by visit_config_keys.
// The tests write through one object or straight into the file, then look at the result through
// parse_ini or a new object. Order counts, because the entries are compared as whole vectors.
struct entry_t {
  std::wstring section, key, value;
  bool operator==(const entry_t&) const = default;
};

std::wstring fmt(const wchar_t* format, int i) {
  wchar_t b[64];
  swprintf(b, 64, format, i);
  return b;
}

// The keys of the file as the settings' users know them, in file order, with their defaults.
std::vector<entry_t> expected_keys() {
  std::vector<entry_t> e;
  auto add = [&](const wchar_t* s, std::wstring k, std::wstring v) { e.push_back({s, std::move(k), std::move(v)}); };
  add(L"application", L"lang", L"jpn.lang");
  add(L"application", L"font", L"default font");
  add(L"application", L"dpi", L"96");
  add(L"application", L"is_dpi_abs", L"0");
  add(L"application", L"is_transparent", L"1");
  // The three keys of one command stand together, so index 0 is complete before index 1 starts.
  // The default name counts from 1: index 0 is called command: 1.
  for (int i = 0; i < 16; ++i) {
    add(L"application", fmt(L"commands_expand[%d]", i), L"0");
    add(L"application", fmt(L"commands_name[%d]", i), fmt(L"command: %d", i + 1));
    add(L"application", fmt(L"commands[%d]", i), L"");
  }
  add(L"application", L"change_notify", L"1");
  add(L"mw", L"mw_size_dpi", L"96");
  add(L"mw", L"mw_width", L"800");
  add(L"mw", L"mw_height", L"600");
  for (int i = 0; i < 6; ++i) add(L"mw", fmt(L"mv_v_split1[%d]", i), L"200");
  for (int i = 0; i < 6; ++i) add(L"mw", fmt(L"mv_v_split2[%d]", i), L"200");
  const wchar_t* tree[] = {L"1", L"0", L"1", L"0", L"0", L"0"};
  const wchar_t* playlist[] = {L"1", L"0", L"0", L"0", L"1", L"0"};
  for (int i = 0; i < 6; ++i) add(L"mw", fmt(L"mw_tree_pin[%d]", i), tree[i]);
  for (int i = 0; i < 6; ++i) add(L"mw", fmt(L"mw_playlist_pin[%d]", i), playlist[i]);
  for (auto [k, v] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
           {L"filelist_threads_size", L"8"}, {L"filelist_sysmem_max", L"1024"}, {L"filelist_vmem_max", L"64"},
           {L"filelist_mode", L"0"}, {L"filelist_relative", L"0"}, {L"filelist_pos", L"1"}, {L"filelist_r_pos", L"1"},
           {L"filelist_col_type_enable", L"1"}, {L"filelist_col_folder_enable", L"1"},
           {L"filelist_col_create_enable", L"1"}, {L"filelist_col_write_enable", L"1"},
           {L"filelist_col_size_enable", L"1"}, {L"filelist_col_name_order", L"0"},
           {L"filelist_col_type_order", L"1"}, {L"filelist_col_folder_order", L"2"},
           {L"filelist_col_create_order", L"3"}, {L"filelist_col_write_order", L"4"},
           {L"filelist_col_size_order", L"5"}, {L"filelist_col_type_width", L"100"},
           {L"filelist_col_folder_width", L"100"}, {L"filelist_col_create_width", L"100"},
           {L"filelist_col_write_width", L"100"}, {L"filelist_col_size_width", L"100"}})
    add(L"filelist", k, v);
  for (auto [k, v] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
           {L"viewer_preload", L"10"}, {L"viewer_tex", L"2"}, {L"viewer_timeout", L"5"}, {L"viewer_zoom", L"3"},
           {L"viewer_fit_zoom", L"3"}, {L"viewer_fit", L"1"}, {L"viewer_big_fit", L"0"}, {L"viewer_page_mode", L"2"},
           {L"viewer_right_to_left", L"1"}, {L"viewer_div_page", L"0"}, {L"viewer_lupe_zoom", L"300"},
           {L"viewer_lupe_size", L"300"}, {L"viewer_filter_sharp", L"0"}, {L"viewer_d_and_d", L"1"},
           {L"viewer_cover_one_page", L"1"}})
    add(L"viewer", k, v);
  // The audio lists are empty by default, so each adds its _size key with 0 and no entry keys.
  // susie_priority below does the same.
  for (auto [k, v] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
           {L"player_timeout", L"10"}, {L"player_is_exit_fullscreen", L"0"}, {L"player_audio_output", L""},
           {L"player_audio_output_take_over", L"1"}, {L"player_ds_filter", L"none"},
           {L"player_ds_filter_take_over", L"1"}, {L"player_anime_pic_repeat", L"3"}, {L"player_pic_time", L"5000"},
           {L"player_ignore_exts", L".exe;.bat"}, {L"player_audio_volumes_size", L"0"},
           {L"player_audio_pre_volumes_size", L"0"}, {L"player_audio_mutes_size", L"0"},
           {L"player_audio_is_soft_volumes_size", L"0"}})
    add(L"player", k, v);
  add(L"susie", L"susie_timeout", L"10");
  add(L"susie", L"susie_archive_ignore_exts", L".exe;.bat;.flv;.swf;.sys");
  add(L"susie", L"susie_priority_size", L"0");
  add(L"thumb", L"thumb_thumb_time", L"300");
  add(L"thumb", L"thumb_archive_time", L"300");
  return e;
}

// part is empty for text lists and _name or _value for device lists, as in susie_priority[0] and
// player_audio_mutes_name[0].
std::wstring list_key(const wchar_t* name, const wchar_t* part, size_t i) {
  return std::wstring(name) + part + L"[" + std::to_wstring(i) + L"]";
}

// Every key the settings object holds, with its value as the file stores it.
struct collector_t {
  std::vector<entry_t> e;
  void value(const wchar_t* s, const wchar_t* k, const int& v) { e.push_back({s, k, std::to_wstring(v)}); }
  void value(const wchar_t* s, const wchar_t* k, const std::wstring& v) { e.push_back({s, k, v}); }
  void value(const wchar_t* s, const wchar_t* k, const wchar_t (&v)[g_t::config_text_capacity]) { e.push_back({s, k, v}); }
  void device_list(const wchar_t* s, const wchar_t* name, const g_t::device_values_t& list) {
    // The size comes first, then name and value alternate: one device gives _size, _name[0] and
    // _value[0], in that order.
    e.push_back({s, std::wstring(name) + L"_size", std::to_wstring(list.size())});
    for (size_t i = 0; i < list.size(); ++i) {
      e.push_back({s, list_key(name, L"_name", i), list[i].name});
      e.push_back({s, list_key(name, L"_value", i), std::to_wstring(list[i].value)});
    }
  }
  void text_list(const wchar_t* s, const wchar_t* name, const std::vector<std::wstring>& list) {
    e.push_back({s, std::wstring(name) + L"_size", std::to_wstring(list.size())});
    for (size_t i = 0; i < list.size(); ++i) e.push_back({s, list_key(name, L"", i), list[i]});
  }
};

std::vector<entry_t> collect(const config_params_t& c) {
  collector_t v;
  g_t::visit_config_keys(c, v);
  return v.e;
}

// Gives every key a value of its own, far from any default; texts carry Japanese characters.
struct changer_t {
  int n = 0;
  std::wstring text() { return L"設定" + std::to_wstring(++n); }
  void value(const wchar_t*, const wchar_t*, int& v) { v = 1000 + ++n; }
  void value(const wchar_t*, const wchar_t*, std::wstring& v) { v = text(); }
  // An array field cannot bind to the std::wstring& overload, so it needs this one, which takes
  // the array itself by reference.
  void value(const wchar_t*, const wchar_t*, wchar_t (&v)[g_t::config_text_capacity]) { wcscpy(v, text().c_str()); }
  // Braces are evaluated from left to right: with n at 4 the name ends in 5 and the value is 1006.
  // One entry also changes the size from its default of 0.
  void device_list(const wchar_t*, const wchar_t*, g_t::device_values_t& list) { list = {{text(), 1000 + ++n}}; }
  void text_list(const wchar_t*, const wchar_t*, std::vector<std::wstring>& list) { list = {text(), text(), text()}; }
};

// GoogleTest makes a new fixture object for each test, so the folder part is made anew as well. It
// gives the tests dir, from which the settings object is built, and config, the path of the ini
// file.
struct config_ini : ::testing::Test, g_t::test::settings_folder_t {};

TEST_F(config_ini, every_key_has_its_exact_name_section_order_and_default) {
  config_params_t c(dir);
  EXPECT_EQ(collect(c), expected_keys());
}

TEST_F(config_ini, every_key_is_written_under_its_name_and_read_back) {
  {
    // The scope ends this object before the file is read, so w below can have the new values from
    // the file alone.
    config_params_t c(dir);
    changer_t changer;
    g_t::visit_config_keys(c, changer);
    c.write();
  }
  config_params_t w(dir);
  std::vector<entry_t> written = collect(w);
  auto file = parse_ini(config);
  ASSERT_FALSE(file.keys.empty());
  EXPECT_EQ(file.at(L"application", L"ver"), L"2");
  // The file holds exactly these keys, in this order, with these values.
  std::vector<entry_t> in_file;
  // ver is not among the visited settings, so it is checked by itself above and left out here. The
  // rest must match in order as well as in value.
  for (auto& [s, k] : file.keys)
    if (k != L"ver") in_file.push_back({s, k, file.at(s, k)});
  EXPECT_EQ(in_file, written);
  // No key kept its default: each one was read back from the file.
  auto defaults = expected_keys();
  // Entries are matched by name because the positions no longer agree: lists that are empty by
  // default now have entries, and their _size went from 0 to 1 or 3.
  for (auto& d : defaults)
    for (auto& x : written) {
      if (x.section == d.section && x.key == d.key) {
        EXPECT_NE(x.value, d.value) << std::string(d.key.begin(), d.key.end());
      }
    }
}

TEST_F(config_ini, a_written_file_starts_with_the_byte_order_mark_and_rewriting_it_unchanged_keeps_every_byte) {
  {
    config_params_t c(dir);
    c.lang = L"日本語.lang";
    c.set_volume(L"Speakers", 40);
    c.susie_priority = {L"ifjpeg.spi", L"axzip.spi"};
    c.write();
  }
  const std::string first = g_t::test::read_file_bytes(config);
  ASSERT_GE(first.size(), 2u);
  // FF FE marks little-endian UTF-16. The Windows profile functions store Unicode text in a file
  // that begins with it, which the Japanese name depends on.
  EXPECT_EQ(first.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(parse_ini(config).at(L"application", L"lang"), L"日本語.lang");
  // A key the program does not know survives, and a number written another way is the same number.
  ::WritePrivateProfileStringW(L"application", L"user_note", L"kept", config.c_str());
  ::WritePrivateProfileStringW(L"mw", L"mw_width", L"0800", config.c_str());
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, config.c_str());
  // The call just before, with null for section, key and value, makes Windows flush its cached
  // copy, so these bytes include both edits.
  const std::string edited = g_t::test::read_file_bytes(config);
  // If the edits had not reached the file, the comparisons below would say nothing about keeping
  // them.
  ASSERT_NE(edited, first);
  config_params_t again(dir);
  // Nothing was changed after reading. 0800 is read as 800, so the number is equal and its
  // spelling must stay; rewriting it as 800 would change the bytes. The second write must find
  // nothing to do either.
  again.write();
  EXPECT_EQ(g_t::test::read_file_bytes(config), edited);
  again.write();
  EXPECT_EQ(g_t::test::read_file_bytes(config), edited);
}

TEST_F(config_ini, a_file_without_version_2_is_ignored) {
  struct case_t {
    const wchar_t* ver_line;
    int dpi;
  } cases[] = {{L"", 96}, {L"ver=1\n", 96}, {L"ver=0\n", 96}, {L"ver=2\n", 120}, {L"ver=3\n", 120}};
  // A missing version, 0 and 1 leave the default of 96, while 2 and 3 are accepted, so the rule is
  // a minimum and not an exact match.
  for (auto& t : cases) {
    // dpi shares the section of ver and thumb_thumb_time lies in another, which shows that a
    // refused version shuts out the whole file.
    write_utf16(config, std::wstring(L"[application]\n") + t.ver_line + L"dpi=120\n[thumb]\nthumb_thumb_time=7\n");
    config_params_t c(dir);
    EXPECT_EQ(c.dpi, t.dpi) << std::string(t.ver_line, t.ver_line + wcslen(t.ver_line));
    EXPECT_EQ(c.thumb_thumb_time, t.dpi == 96 ? 300 : 7);
  }
}

TEST_F(config_ini, values_equal_to_the_write_sentinels_are_written_when_their_keys_are_missing) {
  {
    config_params_t c(dir);
    // A writer that skips unchanged keys needs some value to stand for a missing key. A setting
    // with that very value could pass for already stored, and the next object would then read the
    // default of 96.
    c.dpi = 134217727;
    c.font = L"aaaaaaaDefbbbbb";
    c.write();
  }
  auto file = parse_ini(config);
  EXPECT_EQ(file.at(L"application", L"dpi"), L"134217727");
  EXPECT_EQ(file.at(L"application", L"font"), L"aaaaaaaDefbbbbb");
  config_params_t c(dir);
  EXPECT_EQ(c.dpi, 134217727);
  EXPECT_EQ(c.font, L"aaaaaaaDefbbbbb");
  // Back from the sentinel to an ordinary value is a change too.
  c.dpi = 96;
  c.font = L"Meiryo";
  // The file now holds the sentinels as real values, so they must be seen as stored and different,
  // and be replaced.
  c.write();
  EXPECT_EQ(parse_ini(config).at(L"application", L"dpi"), L"96");
  EXPECT_EQ(parse_ini(config).at(L"application", L"font"), L"Meiryo");
}

TEST_F(config_ini, shrinking_a_device_list_from_5_to_2_deletes_the_keys_of_entries_2_to_4) {
  {
    config_params_t c(dir);
    for (int i = 0; i < 5; ++i) c.set_volume((L"dev" + std::to_wstring(i)).c_str(), i == 2 ? 100000 : 10 * i);
    // A second list with an entry at index 0 shows at the end that the removal stays within the
    // list that shrank.
    c.set_mute(L"dev0", true);
    c.write();
  }
  ASSERT_EQ(parse_ini(config).at(L"player", L"player_audio_volumes_size"), L"5");
  config_params_t c(dir);
  // resize keeps dev0 and dev1 in memory. The keys of the other three are still in the file until
  // write removes them.
  c.player_audio_volumes.resize(2);
  c.write();
  auto file = parse_ini(config);
  EXPECT_EQ(file.at(L"player", L"player_audio_volumes_size"), L"2");
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(file.has(L"player", list_key(L"player_audio_volumes", L"_value", i)));
  // A stored value of 100000 at index 2 does not stop the removal.
  for (int i = 2; i < 6; ++i) {
    // Both keys of an entry must go, or a later longer list could pick up a stale half. Index 5
    // was never written and must not appear.
    EXPECT_FALSE(file.has(L"player", list_key(L"player_audio_volumes", L"_name", i))) << i;
    EXPECT_FALSE(file.has(L"player", list_key(L"player_audio_volumes", L"_value", i))) << i;
  }
  EXPECT_EQ(file.at(L"player", L"player_audio_mutes_name[0]"), L"dev0");
}

TEST_F(config_ini, lists_read_from_the_file_are_cut_to_their_size_and_texts_to_511_characters) {
  std::wstring long_text(600, L'x');
  // The sizes disagree with the entries on purpose: -3 counts as 0, 2 covers one real entry and
  // one without keys and leaves index 2 outside, 99999999 is over the cap, and susie_priority has
  // an entry but no size.
  write_utf16(config, L"[application]\nver=2\nfont=" + long_text +
                          L"\n[player]\nplayer_audio_volumes_size=-3\nplayer_audio_pre_volumes_size=2\n"
                          L"player_audio_pre_volumes_name[0]=A\nplayer_audio_pre_volumes_value[0]=5\n"
                          L"player_audio_pre_volumes_name[2]=C\n"
                          L"player_audio_is_soft_volumes_size=99999999\n"
                          L"[susie]\nsusie_priority[0]=orphan.spi\n");
  config_params_t c(dir);
  EXPECT_EQ(c.font, std::wstring(511, L'x'));
  EXPECT_TRUE(c.player_audio_volumes.empty());
  // The entry without keys is an empty name and goes with the tidy-up after reading.
  EXPECT_EQ(c.player_audio_pre_volumes, (g_t::device_values_t{{L"A", 5}}));
  // The size is cut to max_list_size. Unlike the list above, this one keeps its entries without
  // keys, so the full count is seen.
  EXPECT_EQ(c.player_audio_is_soft_volumes.size(), size_t(g_t::max_list_size));
  EXPECT_TRUE(c.susie_priority.empty());
}

}  // namespace
