// The settings object: what it holds with no files, files another program holds at the first read,
// the per-device audio values, the profiles it loads, and copies taken on another thread while the
// UI thread edits a list.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "core/base/handles.h"
#include "core/settings/config_params.h"
#include "tests/core/settings/settings_files.h"

namespace {

using g_t::config_params_t;
using g_t::device_values_t;

// Checks the settings object through its public members and the files it leaves on disk. The
// fixture gives a test its own folder; a test seeds files there or sets members, builds a
// config_params_t over the folder, and compares what was read, what a lookup returns, or what
// write() stored. Reading happens in the constructor, so seed files must be in place before the
// object is built. The last test shares one object between two threads and reaches it through
// with_lock on both sides.
struct config_params : ::testing::Test, g_t::test::settings_folder_t {};

// Uses TEST rather than the fixture, because the fixture creates the per-user folder and this case
// needs it absent.
TEST(config_params_without_files, a_missing_folder_gives_the_defaults_the_41_builtin_bindings_and_no_profiles) {
  g_t::test::sandbox_t sandbox("cfg");  // its per-user folder does not exist
  config_params_t c(sandbox.user_dir());
  EXPECT_EQ(c.lang, L"jpn.lang");
  EXPECT_EQ(c.font, L"default font");
  EXPECT_EQ(c.dpi, 96);
  EXPECT_EQ(c.is_transparent, 1);
  EXPECT_STREQ(c.commands[0][0], L"command: 1");
  EXPECT_STREQ(c.commands[15][0], L"command: 16");
  EXPECT_STREQ(c.commands[15][1], L"");
  EXPECT_EQ(c.player_ds_filter, L"none");
  ASSERT_EQ(c.keys_size, 41);
  // Compares the six fields in the order command, message, subcode, shift, ctrl, alt. The list
  // must hold six numbers, as all six positions can be read without a length check.
  auto same = [](const g_t::key_t& k, std::initializer_list<int> v) {
    auto it = v.begin();
    return k.command == it[0] && k.message == it[1] && k.subcode == it[2] && k.shift == it[3] && k.ctrl == it[4] &&
           k.alt == it[5];
  };
  EXPECT_TRUE(same(c.keys[0], {14, 256, 118, 0, 0, 0}));
  EXPECT_TRUE(same(c.keys[5], {1060, 256, 13, 0, 0, 1}));
  EXPECT_TRUE(same(c.keys[13], {1048, 256, 114, 1, 0, 0}));
  EXPECT_TRUE(same(c.keys[21], {2051, 522, -1, 0, 0, 0}));
  EXPECT_TRUE(same(c.keys[22], {2052, 522, 1, 0, 0, 0}));
  EXPECT_TRUE(same(c.keys[40], {5024, 256, 70, 0, 1, 0}));
  // Slot 41 is one past the last binding, since the 41 bindings fill slots 0 to 40. An unused slot
  // holds command 1 and zeros.
  EXPECT_TRUE(same(c.keys[41], {1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(c.ch_div_params.empty());
  EXPECT_TRUE(c.ds_filters.empty());
  EXPECT_TRUE(c.player_audio_volumes.empty());
  EXPECT_TRUE(c.susie_priority.empty());
  // Writing makes the folder and all three files.
  c.write();
  for (auto* name : {L"config.ini", L"keys.ini", L"ds_filters.ini"})
    EXPECT_EQ(g_t::test::read_file_bytes(sandbox.user_dir() + name).substr(0, 2), "\xFF\xFE");
}

// Its defaults would replace the user's values once the other program lets go: such a file is not
// written for the object's life, while the two it could read are.
TEST_F(config_params, a_file_another_program_holds_at_the_first_read_is_never_written_and_the_others_are) {
  const std::wstring config_text = L"[application]\nver=2\nlang=eng.lang\n";
  const std::wstring keys_text = L"[keys]\nver=2\nkeys_size=1\nkeys_cmd[0]=14\nkeys_code[0]=256\nkeys_sub_cmd[0]=118\n";
  const std::wstring ds_text = L"[ds_filters]\nver=1\nsize=1\nname[0]=a\nsize[0]=0\n";
  const std::wstring* const files[] = {&config, &keys, &ds_filters};
  const std::wstring* const texts[] = {&config_text, &keys_text, &ds_text};
  // Each round locks a different file and seeds all three again, so what an earlier round wrote
  // can't affect the next comparison.
  for (int held = 0; held < 3; ++held) {
    // Labels failures with the bare file name: the folder prefix is cut off and the rest narrowed
    // character by character, which works because these names are ASCII.
    SCOPED_TRACE(std::string(files[held]->begin() + static_cast<ptrdiff_t>(dir.size()), files[held]->end()));
    std::string before[3];
    for (int f = 0; f < 3; ++f) {
      g_t::test::write_utf16(*files[f], *texts[f]);
      before[f] = g_t::test::read_file_bytes(*files[f]);
    }
    {
      // Share mode 0 makes further opens fail while this handle lives, even from the same process,
      // so the constructor below cannot read this one file.
      g_t::file_handle_t lock(::CreateFileW(files[held]->c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(lock.valid());
      config_params_t c(dir);
      // The lock goes before write(). If it were still held, the file would stay unchanged merely
      // because it could not be opened, and the test would prove nothing about the object
      // remembering the failed read.
      lock.reset();
      c.is_transparent = 0;
      c.keys_size = 0;
      c.ds_filters.clear();
      c.write();
    }
    // Equality with the old bytes is expected just where f == held; the other two files must have
    // changed.
    for (int f = 0; f < 3; ++f)
      EXPECT_EQ(g_t::test::read_file_bytes(*files[f]) == before[f], f == held) << "file " << f;
  }
}

TEST_F(config_params, device_values_match_names_without_regard_to_case) {
  config_params_t c(dir);
  c.set_volume(L"Speakers", 50);
  c.set_volume(L"SPEAKERS", 70);
  c.set_volume(L"", 10);
  // One entry remains after three calls: the second call updates the value but keeps the first
  // spelling of the name, and the empty name is not stored.
  EXPECT_EQ(c.player_audio_volumes, (device_values_t{{L"Speakers", 70}}));
  EXPECT_EQ(c.get_volume(L"speakers"), 70);
  // A device without an entry reads as volume 0, and below as not muted.
  EXPECT_EQ(c.get_volume(L"Headphones"), 0);
  c.set_mute(L"Speakers", true);
  EXPECT_TRUE(c.get_mute(L"sPEAKERS"));
  EXPECT_FALSE(c.get_mute(L"Headphones"));
  c.set_pre_volume(L"Speakers", -6);
  c.set_is_soft_volume(L"Speakers", 1);
  EXPECT_EQ(c.get_pre_volume(L"SPEAKERS"), -6);
  EXPECT_EQ(c.get_is_soft_volume(L"SPEAKERS"), 1);
}

TEST_F(config_params, tidying_the_audio_lists_keeps_the_later_entry_of_a_device_drops_empty_names_and_reverses) {
  config_params_t c(dir);
  const device_values_t list = {{L"A", 1}, {L"B", 2}, {L"a", 3}, {L"", 4}};
  c.player_audio_volumes = c.player_audio_mutes = c.player_audio_pre_volumes = c.player_audio_is_soft_volumes = list;
  c.cleanup_audio_values();
  // Seen from the back of the list: the empty name is dropped, "a" (3) and "B" (2) are kept, and
  // "A" (1) is dropped as a repeat of "a". That leaves a, B, the reverse of their order in the
  // input when read by last occurrence.
  const device_values_t tidy = {{L"a", 3}, {L"B", 2}};
  EXPECT_EQ(c.player_audio_volumes, tidy);
  EXPECT_EQ(c.player_audio_mutes, tidy);
  EXPECT_EQ(c.player_audio_pre_volumes, tidy);
  // The soft-volume list is expected to stay as it was, with its repeated and empty names.
  EXPECT_EQ(c.player_audio_is_soft_volumes, list);
}

TEST_F(config_params, profiles_that_load_are_found_by_name_without_regard_to_case) {
  ch_div_params_t front;
  front.name = L"Front";
  front.ways = 3;
  ASSERT_TRUE(front.save(dir + L"ch_div\\"));
  // Neither of these two may enter the list: the first has the right extension but not the content
  // of a profile, the second also has a longer extension.
  g_t::test::write_file_bytes(dir + L"ch_div\\broken.chd", "no");
  g_t::test::write_file_bytes(dir + L"ch_div\\other.chdx", "no");
  config_params_t c(dir);
  ASSERT_EQ(c.ch_div_params.size(), 1u);
  ch_div_params_t* found = c.get_ch_div_params(L"FRONT");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, front);
  EXPECT_EQ(c.get_ch_div_params(L"broken"), nullptr);
}

TEST_F(config_params, another_thread_copies_a_whole_plugin_order_while_the_ui_thread_edits_it) {
  config_params_t c(dir);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, copies{0};
  std::thread reader([&] {
    while (!done) {
      // The lambda returns the vector by value, so the copy is made inside the callback. Handing
      // out a reference would move the reading to a point after the callback had ended.
      auto order = c.with_lock([](const config_params_t& p) { return p.susie_priority; });
      // Every edit leaves n entries all named n.
      for (auto& name : order)
        if (name != std::to_wstring(order.size())) ++torn;
      ++copies;
    }
  });
  // Runs at least 20000 rounds and goes on until the reader has made 100 copies, so a reader
  // thread that starts late can't let the test pass without having copied.
  for (int round = 0; round < 20000 || copies < 100; ++round) {
    c.with_lock([&](config_params_t& p) {
      // For n = 3 the list becomes "3", "3", "3". A copy taken between the pushes would hold one
      // or two names "3", which differ from its size and count as torn.
      int n = round % 7;
      p.susie_priority.clear();
      for (int i = 0; i < n; ++i) p.susie_priority.push_back(std::to_wstring(n));
    });
  }
  // Must come before join(), as the reader loops until it sees this flag.
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
