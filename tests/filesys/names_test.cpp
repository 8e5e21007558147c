// Names of path texts, the archive and picture extension tests with their settings, the known-folder
// lookups and the same-name rule, on the process's file system.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <atomic>
#include <thread>

#include "filesys/filesys_t.h"
#include "tests/filesys/filesys_test_support.h"

namespace {

using g_t::filesys_t;
using g_t::path_t;

// A backslash inside angle brackets does not separate names, so "<C:\\x\\y.mp3>" counts as one
// component. find_last_name and get_child_path keep the brackets, while get_filename looks inside
// them and gives "y.mp3".
TEST(path_names, last_names_parents_and_file_names_keep_bracketed_parts_whole) {
  struct {
    const wchar_t* text;
    const wchar_t* last;
    const wchar_t* filename;
    const wchar_t* parent;
    const wchar_t* child;
  } cases[] = {
      {L"C:\\a\\b.txt", L"b.txt", L"b.txt", L"C:\\a", L"b.txt"},
      {L"<Everything>\\q\\<C:\\x\\y.mp3>", L"<C:\\x\\y.mp3>", L"y.mp3", L"<Everything>\\q", L"<C:\\x\\y.mp3>"},
      {L"<Everything>\\q\\<C:\\x>\\inner.jpg", L"inner.jpg", L"inner.jpg", L"<Everything>\\q\\<C:\\x>", L"inner.jpg"},
      {L"one", L"one", L"one", L"", L"one"},  // one component: no parent
      {L"", L"", L"", L"", L""},
  };
  for (auto& c : cases) {
    EXPECT_STREQ(filesys_t::find_last_name(c.text), c.last) << c.text;
    EXPECT_EQ(filesys_t::get_filename(c.text), c.filename) << c.text;
    EXPECT_EQ(filesys_t::get_parent_path(c.text), c.parent) << c.text;
    EXPECT_EQ(filesys_t::get_child_path(c.text), c.child) << c.text;
  }
  // The last name points into the text itself.
  const wchar_t* text = L"C:\\a\\b.txt";
  // EXPECT_EQ compares the two pointers here, not the characters: "C:\\a\\" takes indexes 0 to 4,
  // so the name starts at 5.
  EXPECT_EQ(filesys_t::find_last_name(text), text + 5);
}

// The tests change lists of the process-wide object that inst() returns, so the fixture fills them
// before each test and puts them back afterwards. Otherwise one test's extensions would reach the
// next.
class extensions : public ::testing::Test {
 protected:
  void SetUp() override {
    fs->susie_archive_exts.set({L".zip", L".rar", L".lzh"});
    fs->susie_import_exts.set({L".jpg", L".png"});
    fs->susie_import_ignore_exts.set({L".gif"});
  }
  void TearDown() override {
    // Only these three lists are emptied by hand. The two ignore lists are rebuilt by the call
    // below, which takes them from the settings object when it gets no text.
    for (g_t::ext_list_t* list : {&fs->susie_archive_exts, &fs->susie_import_exts, &fs->susie_import_ignore_exts})
      list->set({});
    fs->update_susie_archive_ignore_exts();
  }
  filesys_t* fs = filesys_t::inst();
};

TEST_F(extensions, the_setting_gives_its_non_empty_pieces_in_order_to_both_ignore_lists) {
  // Splitting at the semicolons gives "", ".zip", "", ".rar" and "". The empty pieces must be
  // dropped, since neither list may hold an empty extension.
  fs->update_susie_archive_ignore_exts(L";.zip;;.rar;");
  std::vector<std::wstring> expected = {L".zip", L".rar"};
  EXPECT_EQ(*fs->susie_archive_ignore_exts.get(), expected);
  EXPECT_EQ(*fs->thumb_archive_ignore_exts.get(), expected);
  // An empty setting is a valid one that ignores nothing; it does not fall back to the settings
  // object.
  fs->update_susie_archive_ignore_exts(L"");
  EXPECT_TRUE(fs->susie_archive_ignore_exts.get()->empty());
  // At construction the lists follow the settings object.
  fs->update_susie_archive_ignore_exts();
  // These are the values of the settings object in the test process, so a change to them there has
  // to be made here too.
  EXPECT_EQ(*fs->susie_archive_ignore_exts.get(), (std::vector<std::wstring>{L".exe", L".bat", L".flv", L".swf", L".sys"}));
}

// An archive name must have its extension in the archive list and not in the ignore list. The
// extension runs from the last dot: "a.lzh.txt" is judged by ".txt", "lzh" has none, and "a.lz"
// shows that a mere beginning of ".lzh" does not match.
TEST_F(extensions, names_are_tested_by_their_whole_last_extension_without_regard_to_case) {
  fs->update_susie_archive_ignore_exts(L".zip");
  struct {
    const wchar_t* name;
    bool archive, picture, ignored_picture;
  } cases[] = {
      {L"a.zip", false, false, false},  // in both archive lists: ignored
      {L"A.LZH", true, false, false},
      {L"x\\y.rar", true, false, false},
      {L".lzh", true, false, false},
      {L"a.lzh.txt", false, false, false},
      {L"a.lz", false, false, false},
      {L"lzh", false, false, false},
      {L"", false, false, false},
      {L"p.JPG", false, true, false},
      {L"anim.gif", false, false, true},
  };
  for (auto& c : cases) {
    EXPECT_EQ(fs->is_susie_archive_fast(c.name), c.archive) << c.name;
    EXPECT_EQ(fs->is_susie_import_fast(c.name), c.picture) << c.name;
    EXPECT_EQ(fs->is_susie_import_ignore_fast(c.name), c.ignored_picture) << c.name;
  }
}

TEST_F(extensions, names_are_tested_safely_while_another_thread_changes_the_setting) {
  // Both settings ignore ".zip" and ".rar": a test never sees a list half rebuilt.
  const wchar_t* settings[] = {L".zip;.rar;.exe;.bat;.flv;.swf;.sys", L".sys;.swf;.flv;.bat;.exe;.rar;.zip"};
  std::atomic<bool> done{false};
  std::atomic<int> tests{0}, wrong{0};
  fs->update_susie_archive_ignore_exts(settings[0]);  // before the tester's first look
  std::thread tester([&] {
    while (!done) {
      // The ".lzh" check covers the other direction: neither setting ignores it, so it has to be
      // accepted at each look.
      if (fs->is_susie_archive_fast(L"a.zip") || fs->is_susie_archive_fast(L"a.rar") || !fs->is_susie_archive_fast(L"a.lzh"))
        ++wrong;
      ++tests;
    }
  });
  // The loop ends only when both 3000 changes and 1000 tests are done. With the change count
  // alone, a tester thread that started late might hardly overlap with the changes.
  for (int i = 0; i < 3000 || tests < 1000; ++i) fs->update_susie_archive_ignore_exts(settings[i % 2]);
  done = true;
  tester.join();
  EXPECT_EQ(wrong, 0);
}

// Indexes 0 to 10 can be found. The table of ids goes on after that, with the recycle bin at 13,
// but the lookup answers -1 for it as it does for an id it does not know.
TEST(known_folders, only_the_first_eleven_entries_are_searched) {
  filesys_t* fs = filesys_t::inst();
  struct {
    const GUID* id;
    int index;
  } cases[] = {
      {&FOLDERID_Desktop, 0},          {&FOLDERID_NetworkFolder, 3},  {&FOLDERID_PicturesLibrary, 10},
      {&FOLDERID_VideosLibrary, -1},   {&FOLDERID_MusicLibrary, -1},  {&FOLDERID_RecycleBinFolder, -1},
      {&FOLDERID_Fonts, -1},
  };
  for (auto& c : cases) EXPECT_EQ(fs->get_known_folder_idx(*c.id), c.index) << c.index;
}

TEST(known_folders, children_may_share_names_only_in_system_folders_other_than_the_named_ones) {
  filesys_t* fs = filesys_t::inst();
  // Builds a path from nothing but a copy of a known folder's item list, so the answer has to come
  // from that list and the attributes; the path text stays empty.
  auto known = [&](int i) {
    path_t p;
    p.idl.assign(fs->known_folder_idls[i], g_t::idlist_size(fs->known_folder_idls[i]));
    p.attributes = SFGAO_FOLDER;  // not a file-system item for is_filesystem
    return p;
  };
  path_t desktop;  // no list of its own
  EXPECT_TRUE(fs->is_same_name_system_folder(&desktop));
  // Entry 1 lets children share names, while 6 (Documents) and 3 (the network folder) are
  // exceptions although their attributes here are the same.
  path_t computer = known(1), documents = known(6), network = known(3);
  EXPECT_TRUE(fs->is_same_name_system_folder(&computer));
  EXPECT_FALSE(fs->is_same_name_system_folder(&documents));
  EXPECT_FALSE(fs->is_same_name_system_folder(&network));
  path_t windows;
  ASSERT_TRUE(fs->make_path(windows, L"C:\\windows"));
  EXPECT_FALSE(fs->is_same_name_system_folder(&windows));  // a folder of the file system
}

// The suffix counts from 1 and the index from 0, so "x<10>" gives 9. The name is cut at the
// bracket in each case, dropping text behind it as in "a b<3>tail". A missing number, zero, or one
// too large for an int gives index 0.
TEST(same_name_rule, a_suffix_k_names_the_kth_child_showing_the_name) {
  struct {
    const wchar_t* name;
    int index;
    const wchar_t* cut;
  } cases[] = {
      {L"x<10>", 9, L"x"},  {L"x<2>", 1, L"x"},          {L"x", 0, L"x"},        {L"x<0>", 0, L"x"},
      {L"x<>", 0, L"x"},    {L"a b<3>tail", 2, L"a b"},  {L"x<1>", 0, L"x"},     {L"x<99999999999>", 0, L"x"},
  };
  for (auto& c : cases) {
    std::wstring cut;
    EXPECT_EQ(filesys_t::same_name_index(c.name, &cut), c.index) << c.name;
    EXPECT_EQ(cut, c.cut) << c.name;
  }
}

TEST(same_name_rule, the_computer_folder_finds_its_drive_by_name_and_no_second_one) {
  filesys_t* fs = filesys_t::inst();
  path_t computer;
  ASSERT_TRUE(fs->make_path(computer, fs->known_folder_name[1]));
  ASSERT_TRUE(fs->is_same_name_system_folder(&computer));
  std::wstring drive = g_t::test::shell_display_path(L"C:\\");
  // Keeps only the part after the last backslash. Without a backslash rfind gives npos, npos + 1
  // wraps to 0, and the whole text stays.
  drive = drive.substr(drive.rfind(L'\\') + 1);
  // Starts at -1, which is no valid index, so that the 0 expected below must have been written by
  // the call.
  int index = -1;
  g_t::idlist_ptr_t first = fs->get_idl_cache(&computer, drive.c_str(), computer.path.c_str(), &index);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(index, 0);
  index = -1;
  // "<2>" asks for a second child of that name. There is none, so the result is null, yet the
  // index is still written: it goes from -1 to 0.
  EXPECT_EQ(fs->get_idl_cache(&computer, (drive + L"<2>").c_str(), computer.path.c_str(), &index), nullptr);
  EXPECT_EQ(index, 0);
}

// The empty key gives the FNV offset basis, as no byte is mixed in. Each UTF-16 unit adds two
// bytes, low byte first, so "a" is hashed as 0x61 and then 0x00 and differs from the hash of the
// one-byte text.
TEST(idl_cache, keys_hash_with_32_bit_fnv_1a_over_their_utf16_bytes) {
  struct {
    const wchar_t* key;
    uint32_t hash;
  } cases[] = {
      {L"", 0x811c9dc5u},
      {L"a", 0x2b24d044u},
      {L"My Computer\\ (C:)", 0x153a9c5au},
      {L"日本", 0xa041c2aau},
  };
  for (auto& c : cases) EXPECT_EQ(filesys_t::idl_cache_hash(c.key), c.hash) << c.key;
}

}  // namespace
