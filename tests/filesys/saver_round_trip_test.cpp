// The playlist tree and the saved searches through the real saver: a stand-in process edits both and
// ends; this process reads back what the saver wrote, as the next start of the program would.
#include <gtest/gtest.h>
#include <windows.h>

#include "filesys/filesys_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::filesys_t;
using g_t::pl_item_t;

struct probe_run_t {
  g_t::test::sandbox_t box{"fssaver"};
  probe_run_t() {
    box.make_user_dir();
    box.install(L"velkin_player_saver.exe");
  }
  // Runs the stand-in to its end; its exit code.
  DWORD edit() {
    g_t::test::process_t probe;
    EXPECT_TRUE(probe.start(box.install(L"filesys_probe.exe")));
    DWORD code = 99;
    EXPECT_TRUE(probe.wait(60000, &code));
    return code;
  }
  std::string file(const wchar_t* name) const { return g_t::test::read_file_bytes(box.user_dir() + name); }
};

// What the stand-in added, as this process reads it.
void expect_edits(filesys_t& fs) {
  ASSERT_NE(fs.pl_root, nullptr);
  pl_item_t* sample = fs.pl_root->find_child(L"sample");
  ASSERT_NE(sample, nullptr);
  EXPECT_GE(sample->children_size(), 2);  // at least "C:\" and the placeholder
  pl_item_t* mine = fs.pl_root->find_child(L"mine");
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(mine->children_size(), 3);
  pl_item_t* windows = mine->children_at(0);
  EXPECT_TRUE(windows->is_path_assign);
  g_t::path_t typed;  // the stand-in typed this text
  ASSERT_TRUE(fs.make_path(typed, L"C:\\windows"));
  EXPECT_STREQ(windows->path.path.c_str(), typed.path.c_str());
  EXPECT_EQ(windows->path.idl.ptr != nullptr, true);
  EXPECT_EQ(windows->play_mode, g_t::pl_play_repeat);
  EXPECT_STREQ(mine->current_name.c_str(), windows->unique_name.c_str());
  EXPECT_EQ(mine->current_pos, 77u);
  pl_item_t* sub = mine->children_at(1);
  EXPECT_STREQ(sub->unique_name.c_str(), L"日本語のフォルダ");
  EXPECT_TRUE(sub->is_pin && sub->is_shuffle);
  EXPECT_STREQ(fs.pl_root->saved_current_name.c_str(), L"mine");
  EXPECT_EQ(fs.ev_items, (std::vector<std::wstring>{L"velkin_player", L"abc", L"日本語 検索"}));
}

TEST(saver_round_trip, a_second_process_reads_back_the_tree_and_the_searches_the_first_edited) {
  probe_run_t run;
  ASSERT_EQ(run.edit(), 0u);
  EXPECT_EQ(run.file(L"playlist.bin").substr(0, 1), "\x03");
  filesys_t fs(run.box.user_dir());
  expect_edits(fs);
}

TEST(saver_round_trip, an_unreadable_playlist_survives_the_save_that_replaces_it) {
  probe_run_t run;
  g_t::byte_vector_t v4 = g_t::test::fixture(L"playlist_v3.bin");
  v4[0] = 4;
  std::string bytes(v4.begin(), v4.end());
  g_t::test::write_file_bytes(run.box.user_dir() + L"playlist.bin", bytes);
  ASSERT_EQ(run.edit(), 0u);
  EXPECT_EQ(run.file(L"playlist.bin.bad"), bytes);
  filesys_t fs(run.box.user_dir());
  expect_edits(fs);  // the default tree with the edits, saved beside the old file
}

}  // namespace
