// The channel divider's slider mappings with their inverse searches and tooltip texts, its menus built
// from name lists with the check mark that stands for the current input, profile and language, and its
// words for a device that did not open.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <audioclient.h>
#include <dsound.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ch_div/window/device_failure_text.h"
#include "ch_div/window/menu_items.h"
#include "ch_div/window/slider_maps.h"

namespace {

using g_t::menu_items_t;
using names_t = std::vector<std::wstring>;

// Each expected number follows from the position. The volume is (pos - 100) / 10 dB in hundredths,
// so 50 gives -5.0 dB, stored as -500; position 0 leaves that line and stores -10000. The gain is
// pos / 5 dB as a factor in thousandths: 50 gives 10 dB, 10^(10/20) = 3.1623, cut to 3162.
TEST(ch_div_sliders, positions_store_truncated_single_precision_values) {
  struct {
    int pos, volume, pre_volume;
  } cases[] = {
      {0, -10000, 1000},
      {1, -989, 1023},  // -9.9 dB in single precision is a little above -990
      {50, -500, 3162},
      {100, 0, 10000},
  };
  for (auto& c : cases) {
    EXPECT_EQ(g_t::volume_of_position(c.pos), c.volume) << c.pos;
    EXPECT_EQ(g_t::pre_volume_of_position(c.pos), c.pre_volume) << c.pos;
  }
}

// A round trip over the 101 positions: store a value, search for it, land on the same position.
// Truncation must therefore not give two neighbouring positions the same number, or the search
// could not tell them apart.
TEST(ch_div_sliders, the_searches_find_every_position_the_sliders_write) {
  // As the slider limits them.
  auto on_slider = [](int p) { return std::clamp(p, 0, 100); };
  for (int pos = 0; pos <= 100; ++pos) {
    // The raw result may lie outside 0 to 100, as the next test allows for low volumes, so it is
    // limited before the comparison.
    EXPECT_EQ(on_slider(g_t::volume_position(g_t::volume_of_position(pos))), pos);
    EXPECT_EQ(on_slider(g_t::pre_volume_position(g_t::pre_volume_of_position(pos))), pos);
  }
}

TEST(ch_div_sliders, values_the_sliders_never_write_land_where_the_search_ends) {
  // Volumes below the range reach position 0 or below (the slider limits them); a pre-volume between two
  // positions has no exact match and ends one past the last position tried.
  EXPECT_LE(g_t::volume_position(-20000), 0);
  // Position 0 stores -10000, which is lower than -995; position 1 stores -989, which is not.
  EXPECT_EQ(g_t::volume_position(-995), 1);  // the first position whose volume is not lower
  // 1500 falls between position 17, which stores 1479, and position 18, which stores 1513; the
  // search ends at 19.
  EXPECT_EQ(g_t::pre_volume_position(1500), -20 + 17 + 22);
}

// The volume text doubles the stored decibels: position 50 stores -5.0 dB and reads -10.0dB,
// position 1 stores about -9.9 and reads -19.8dB. The gain text is not doubled, as the stored
// factor 3162 / 1000 already is 10 dB.
TEST(ch_div_sliders, tooltips_show_twice_the_volume_and_the_gain_in_decibels) {
  struct {
    int pos;
    const wchar_t* volume;
    const wchar_t* gain;
  } cases[] = {
      {0, L"-\u221E", L"+0.0dB"},
      {1, L"-19.8dB", L"+0.2dB"},
      {50, L"-10.0dB", L"+10.0dB"},
      {100, L"0.0dB", L"+20.0dB"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(g_t::volume_tip(c.pos), c.volume) << c.pos;
    EXPECT_EQ(g_t::gain_tip(c.pos), c.gain) << c.pos;
  }
}

// Texts and ids of a menu's rows, a separator as "-", the checked row marked with "*".
std::vector<std::pair<std::wstring, int>> rows(const menu_items_t& items) {
  std::vector<std::pair<std::wstring, int>> out;
  // The star is added after the choice between "-" and the text, so a separator that took the
  // check would show as "-*" and fail the comparison.
  for (auto& item : items) out.emplace_back((item.id == -1 ? L"-" : item.text) + (item.state == 1 ? L"*" : L""), item.id);
  return out;
}

// Line-in ids count from 100 and loopback ids from 200, each in the order of its own list, so an
// id alone tells the kind of input and its row. The separator appears only where both lists have
// entries.
TEST(ch_div_menus, the_input_menu_lists_loopbacks_then_line_ins_each_name_once) {
  struct {
    const char* label;
    names_t render, capture;
    std::vector<std::pair<std::wstring, int>> expected;
  } cases[] = {
      {"no endpoints", {}, {}, {}},
      {"capture only", {}, {L"Mic", L"Line"}, {{L"Line in: Mic*", 100}, {L"Line in: Line", 101}}},
      {"render only", {L"Speakers"}, {}, {{L"Loopback: Speakers*", 200}}},
      {"both",
       {L"Speakers", L"Phones"},
       {L"Mic"},
       {{L"Loopback: Speakers*", 200}, {L"Loopback: Phones", 201}, {L"-", -1}, {L"Line in: Mic", 100}}},
      {"names equal but for case", {L"Speakers", L"SPEAKERS", L"speakers"}, {}, {{L"Loopback: Speakers*", 200}}},
  };
  for (auto& c : cases) {
    names_t loopbacks, line_ins;
    // The prefix goes on before names are compared. Names that differ only in case count as one
    // and the first spelling stays: three spellings of Speakers leave one row with id 200.
    for (auto& n : c.render) g_t::add_unique_name(loopbacks, L"Loopback: " + n);
    for (auto& n : c.capture) g_t::add_unique_name(line_ins, L"Line in: " + n);
    menu_items_t items = g_t::input_menu_items(loopbacks, line_ins);
    // A menu without rows has no checked text, so nothing matches and the check falls to the first
    // entry.
    g_t::check_text_or_first(items, g_t::checked_text({}));
    EXPECT_EQ(rows(items), c.expected) << c.label;
  }
}

// Ids come from a row's place in its list, so they cannot identify an entry after a rebuild; the
// text carries the check over instead.
TEST(ch_div_menus, the_check_follows_its_text_across_rebuilds_else_the_first_entry) {
  struct {
    const char* label;
    names_t before, after;
    std::wstring checked_before;
    std::wstring checked_after;  // empty: nothing checked
  } cases[] = {
      {"kept at a new place", {L"a", L"b", L"c"}, {L"c", L"b"}, L"b", L"b"},
      {"kept ignoring case", {L"a", L"Beta"}, {L"a", L"BETA"}, L"Beta", L"BETA"},
      {"gone: the first", {L"a", L"b"}, {L"x", L"y"}, L"b", L"x"},
      {"nothing checked: the first", {}, {L"x", L"y"}, L"", L"x"},
      {"empty menu", {L"a"}, {}, L"a", L""},
  };
  for (auto& c : cases) {
    menu_items_t items = g_t::output_menu_items(c.before);
    g_t::check_text_or_first(items, c.checked_before);
    // Read before the items are replaced, since the old list is what holds the check.
    const std::wstring remembered = g_t::checked_text(items);
    items = g_t::output_menu_items(c.after);
    g_t::check_text_or_first(items, remembered);
    EXPECT_EQ(g_t::checked_text(items), c.checked_after) << c.label;
    // Counted apart from the text, so that a second checked row would be noticed too.
    int checked = 0;
    for (auto& item : items) checked += item.state == 1;
    EXPECT_EQ(checked, c.after.empty() ? 0 : 1) << c.label;
  }
  // Output ids count from 300, so the second row has 301.
  EXPECT_EQ(g_t::output_menu_items({L"p", L"q"})[1].id, 301);
}

// Unlike the input and output menus, this one does not fall back to its first row: a setting that
// names no listed file leaves both rows unchecked. Ids count from 1000 in the order of the files.
TEST(ch_div_menus, the_language_menu_checks_the_setting_ignoring_case_and_nothing_for_a_missing_file) {
  const names_t files = {L"jpn.lang", L"English.lang"};
  struct {
    std::wstring lang;
    std::vector<std::pair<std::wstring, int>> expected;
  } cases[] = {
      {L"english.LANG", {{L"jpn.lang", 1000}, {L"English.lang*", 1001}}},
      {L"jpn.lang", {{L"jpn.lang*", 1000}, {L"English.lang", 1001}}},
      {L"missing.lang", {{L"jpn.lang", 1000}, {L"English.lang", 1001}}},
  };
  for (auto& c : cases) EXPECT_EQ(rows(g_t::language_menu_items(files, c.lang)), c.expected) << c.lang.c_str();
}

// The text is built in lines: the kind of device with its name, the failed step, one or more lines
// of advice, and the error code in hexadecimal. An empty name reads as the default device, and
// DSERR_ALLOCATED brings the extra line about another program.
TEST(ch_div_device_failures, a_device_that_did_not_open_is_named_with_the_step_the_way_out_and_the_code_last) {
  using failure_t = g_t::engine_failure::device_failure_t;
  // As Wine answers for a loopback input: it opens, but gives no capture service.
  const failure_t loopback = {L"Loopback: velkin_stereo", true, L"キャプチャサービスを得られませんでした。",
                              AUDCLNT_E_WRONG_ENDPOINT_TYPE};
  const failure_t held = {L"", false, L"DirectSoundのディバイスを作れませんでした。", DSERR_ALLOCATED};
  g_t::language_t japanese;  // no language file: the texts as they are written
  japanese.is_init = true;
  g_t::language_t english;
  // Entries end at ';' and split at '=' into the written text and its translation. The advice
  // about the output menu has no entry, so it stays Japanese among the English lines of the last
  // case.
  english.read(
      L"入力ディバイスを開けませんでした:=The input did not open:;"
      L"キャプチャサービスを得られませんでした。=It gives no capture service.;"
      L"メニューの「入力」で別の入力を選んでください。=Choose another input in the menu.;"
      L"出力ディバイスを開けませんでした:=The output did not open:;既定のディバイス=the default device;"
      L"DirectSoundのディバイスを作れませんでした。=DirectSound refused it.;"
      L"ほかのプログラムがディバイスを使っています。=Another program holds it.;");
  english.is_init = true;
  struct {
    const char* what;
    // The rows hold references, so the failures and tables above must outlive them.
    const failure_t& failure;
    const g_t::language_t& texts;
    std::wstring expected;
  } cases[] = {
      {"the input in Japanese", loopback, japanese,
       L"入力ディバイスを開けませんでした: Loopback: velkin_stereo\nキャプチャサービスを得られませんでした。\n"
       L"メニューの「入力」で別の入力を選んでください。\n(0x88890003)"},
      {"the input translated", loopback, english,
       L"The input did not open: Loopback: velkin_stereo\nIt gives no capture service.\n"
       L"Choose another input in the menu.\n(0x88890003)"},
      {"the default output held by another program, translated where the table has a text", held, english,
       L"The output did not open: the default device\nDirectSound refused it.\nAnother program holds it.\n"
       L"メニューの「出力」で別のプロファイルを選ぶか、設定でプロファイルの出力ディバイスを変えてください。\n(0x8878000A)"},
  };
  for (auto& c : cases) EXPECT_EQ(g_t::device_failure_text(c.failure, c.texts), c.expected) << c.what;
}

}  // namespace
