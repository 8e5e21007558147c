// The playlist file ("playlist.bin") and the saved searches ("ev_items.bin"): golden files of every
// version, damaged and cut files, and what a file system built on a per-user folder makes of them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <map>

#include "filesys/filesys_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::byte_vector_t;
using g_t::filesys_t;
using g_t::pl_item_t;
using g_t::test::dump_tree;
using g_t::test::fixture;
using g_t::test::playlist_is_readable;

// The tree every playlist fixture holds, as dump_tree shows it.
std::vector<std::wstring> expected_tree(int version) {
  // Shuffle and order are expected from version 3 files alone: for versions 1 and 2 the tree must
  // show shuffle 0 and order -1.
  bool v3 = version >= 3;
  // Sort modes: version 1 files store others below the assigned folder "Music"; a reader makes them 4.
  std::map<std::string, int> sort = {{"M", 2}, {"a", 4}, {"b", version == 1 ? 1 : 4}, {"c", 4},
                                     {"d", 4}, {"E", version == 1 ? 3 : 4}, {"L", version == 1 ? 0 : 4}};
  // The name comes to 140 characters, so this node covers a name far longer than its neighbours.
  // It is joined to its line outside `marks`, whose buffer holds 160 characters.
  std::wstring long_name;
  for (int i = 0; i < 10; ++i) long_name += L"とても長いプレイリストの名前";
  auto marks = [](int play, int sort_mode, int shuffle, int order, int pin, int stale, const wchar_t* cur, int pos) {
    wchar_t text[160];
    swprintf(text, 160, L" play %d sort %d shuffle %d/%d pin %d stale %d current '%ls' %d", play, sort_mode, shuffle,
             order, pin, stale, cur, pos);
    return std::wstring(text);
  };
  auto order = [v3](int o) { return v3 ? o : -1; };
  // Two spaces of indent stand for one level. The order values need not follow the position in the
  // list: the three children of the second line carry 2, 0 and 1 in a version 3 file.
  return {
      L"<Playlist> [<Playlist>]" + marks(0, 4, 0, -1, 0, 0, L"お気に入り", 0),
      L"  お気に入り [お気に入り]" + marks(0, 1, v3 ? 1 : 0, -1, 0, 0, L"Music", 0),
      L"    Music [Music] -> 'C:\\Music' kind 0 attr 60000000 idl 41" +
          marks(3, sort["M"], 0, order(2), 0, 0, L"b.mp3", 4321),
      L"      a.mp3 [a.mp3] -> 'C:\\Music\\a.mp3' kind 0 attr 40400000 idl 55" +
          marks(2, sort["a"], 0, -1, 0, 0, L"", 0),
      L"      b.mp3 [b.mp3] -> 'C:\\Music\\b.mp3' kind 0 attr 40400000 idl 55" +
          marks(0, sort["b"], 0, -1, 1, 0, L"", 0),
      L"      sub [sub] -> 'C:\\Music\\sub' kind 0 attr 60000000 idl 51" + marks(3, sort["c"], 0, -1, 0, 0, L"", 0),
      L"        d.mp3 [d.mp3] -> 'C:\\Music\\sub\\d.mp3' kind 0 attr 40400000 idl 65" +
          marks(1, sort["d"], 0, -1, 0, 0, L"", 0),
      L"    .mp3 [.mp3] -> '<Everything>\\.mp3' kind 2 attr 20000014 idl 0" +
          marks(3, sort["E"], 0, order(0), 0, 0, L"", 0),
      L"    " + long_name + L" [" + long_name + L"]" + marks(0, sort["L"], 0, order(1), 0, 0, L"", 0),
      L"  empty [empty]" + marks(0, 4, 0, -1, 0, 1, L"", 0),
  };
}

TEST(playlist_file, versions_1_to_3_read_into_the_same_tree_with_their_own_rules) {
  for (int version : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    byte_vector_t bytes = fixture((L"playlist_v" + std::to_wstring(version) + L".bin").c_str());
    // Stops here when the fixture yields no bytes, so that a null tree below can be blamed on the
    // reader.
    ASSERT_FALSE(bytes.empty());
    pl_item_t* root = filesys_t::read_playlist(bytes.data(), bytes.size());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->is_root);
    // Compares the whole dump line by line, so a missing, extra or misplaced node fails as surely
    // as a wrong field.
    EXPECT_EQ(dump_tree(root), expected_tree(version));
    root->release();
  }
}

TEST(playlist_file, a_version_3_file_whose_nodes_are_all_saved_writes_back_byte_for_byte) {
  byte_vector_t bytes = fixture(L"playlist_v3.bin");
  pl_item_t* root = filesys_t::read_playlist(bytes.data(), bytes.size());
  ASSERT_NE(root, nullptr);
  g_t::test::window_scope_t saver(16);
  root->reset_is_save();
  root->check_is_save();
  // The version byte comes from the caller and `serialize` appends the records after it. The
  // braces make one byte of value 3; parentheses would make three zero bytes.
  byte_vector_t written{3};
  root->serialize(written);
  EXPECT_EQ(written, bytes);
  root->release();
}

TEST(playlist_file, a_file_cut_anywhere_is_unreadable) {
  byte_vector_t bytes = fixture(L"playlist_v3.bin");
  // The whole file must be readable first; otherwise the loop below would pass for a fixture that
  // is unreadable at any length.
  ASSERT_TRUE(playlist_is_readable(bytes));
  // Starts at 0, the empty file, and stops one byte short of the full size, so a file lacking just
  // its last byte is covered too.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(playlist_is_readable(byte_vector_t(bytes.begin(), bytes.begin() + n))) << "cut at " << n;
}

// Offset of the root's child count: version, name and unique name (11 characters each), the assign
// flag, play and sort modes, shuffle and order, pin, stale and root marks, the current name (5
// characters) and position.
constexpr size_t root_child_count = 1 + 2 * (4 + 22) + 1 + 4 + 4 + 1 + 4 + 3 + (4 + 12) + 4;

TEST(playlist_file, damaged_files_are_unreadable_and_child_root_marks_are_ignored) {
  byte_vector_t golden = fixture(L"playlist_v3.bin");
  uint32_t count;
  // The sum above gives offset 90, which is no multiple of 4, hence the copy instead of a cast.
  // Finding the 2 children ("お気に入り" and "empty") there proves the offset before the cases below
  // overwrite it.
  std::memcpy(&count, golden.data() + root_child_count, 4);
  ASSERT_EQ(count, 2u);
  const uint8_t drive[] = {'/', 'C', ':', '\\'};
  // Finds the drive item by its data and steps back over the two-byte size in front of it, so the
  // cases below overwrite that size and leave the item's data as it was.
  size_t first_item = std::search(golden.begin(), golden.end(), drive, drive + 4) - golden.begin() - 2;
  struct {
    const char* damage;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"version 0", 0, {0}},
      {"version 4", 0, {4}},
      {"a child count beyond the bytes left", root_child_count, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"an item list running past its count", first_item, {0xFF, 0xFF}},
      {"an item list whose items end off their count", first_item, {24, 0}},
  };
  for (auto& c : cases) {
    // A fresh copy for each case keeps one damage from hiding behind another. The bytes are
    // overwritten in place, so the file keeps its length and cannot fail for being cut.
    byte_vector_t damaged = golden;
    std::memcpy(damaged.data() + c.offset, c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(playlist_is_readable(damaged)) << c.damage;
  }

  // "empty", the last record, marked as a root: read as an ordinary node.
  byte_vector_t marked = golden;
  // Counted from the end: 1 + 4 + 4 + 4 = 13. This works because "empty" has neither a current
  // name nor children, so nothing variable in length follows its root mark.
  marked[marked.size() - 13] = 1;  // root mark, current count, position, child count
  pl_item_t* root = filesys_t::read_playlist(marked.data(), marked.size());
  ASSERT_NE(root, nullptr);
  pl_item_t* empty = root->find_child(L"empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->is_root, 0);
  root->release();
}

TEST(playlist_file, nesting_deeper_than_512_levels_is_unreadable) {
  for (int levels : {512, 513}) {
    auto* root = new pl_item_t(true);
    pl_item_t* at = root;
    // `add_folder` returns the new folder, so each pass goes one level deeper. The root is not
    // counted: 512 means 512 folders below it.
    for (int i = 0; i < levels; ++i) at = g_t::test::add_folder(at, L"n");
    g_t::test::window_scope_t saver(16);
    root->check_is_save();
    byte_vector_t bytes{3};
    root->serialize(bytes);
    // The tree can go before the check, since `bytes` already holds all that is read back.
    root->release();
    EXPECT_EQ(playlist_is_readable(bytes), levels == 512) << levels;
  }
}

// `head` is written as given, usually version and count. The count is not derived from `texts`, so
// a case can claim more texts than it holds.
byte_vector_t ev_bytes(std::initializer_list<uint32_t> head, std::initializer_list<std::wstring> texts) {
  byte_vector_t out;
  for (uint32_t v : head) g_t::append_u32(out, v);
  for (const std::wstring& t : texts) g_t::append_sized_text(out, t.c_str(), t.size());
  return out;
}

TEST(ev_items_file, only_a_whole_version_1_list_is_read) {
  struct {
    const char* what;
    byte_vector_t bytes;
    bool read;
    std::vector<std::wstring> queries;
  } cases[] = {
      {"two queries", ev_bytes({1, 2}, {L"abc", L"日本 語"}), true, {L"abc", L"日本 語"}},
      {"none", ev_bytes({1, 0}, {}), true, {}},
      {"version 2", ev_bytes({2, 1}, {L"abc"}), false, {}},
      {"a count beyond the bytes", ev_bytes({1, 3}, {L"abc"}), false, {}},
      {"a cut text", [] {
         byte_vector_t b = ev_bytes({1, 1}, {L"abcdef"});
         // Version and count stay whole; the last text now has fewer bytes than its own length
         // states.
         b.resize(b.size() - 3);
         return b;
       }(), false, {}},
      {"no version", byte_vector_t{1, 0}, false, {}},
  };
  for (auto& c : cases) {
    // The old entry shows both outcomes: a refused file must leave the list as it was, while a
    // good one must replace it, so a list of no queries ends up empty.
    std::vector<std::wstring> got = {L"untouched"};
    EXPECT_EQ(filesys_t::read_ev_items(c.bytes.data(), c.bytes.size(), got), c.read) << c.what;
    EXPECT_EQ(got, c.read ? c.queries : std::vector<std::wstring>{L"untouched"}) << c.what;
  }
  // A text is taken up to its first NUL within its own bytes.
  byte_vector_t inner_nul;
  g_t::append_u32(inner_nul, 1);
  g_t::append_u32(inner_nul, 1);
  // The length counts bytes, not characters: 8 bytes are the four UTF-16 units 'a', 'b', NUL and
  // 'c'. The result is "ab", with the 'c' dropped.
  g_t::append_u32(inner_nul, 8);
  g_t::append_bytes(inner_nul, L"ab\0c", 8);
  std::vector<std::wstring> got;
  ASSERT_TRUE(filesys_t::read_ev_items(inner_nul.data(), inner_nul.size(), got));
  EXPECT_EQ(got, std::vector<std::wstring>{L"ab"});
}

// A file system built on a sandbox's per-user folder holding the given files.
class state_files : public ::testing::Test {
 protected:
  g_t::test::sandbox_t box{"fsstate"};
  // The folder has to exist before a test writes files into it or builds a file system on it.
  void SetUp() override { box.make_user_dir(); }
  std::wstring file(const wchar_t* name) const { return box.user_dir() + name; }
  void write(const wchar_t* name, const byte_vector_t& bytes) const {
    g_t::test::write_file_bytes(file(name), std::string(bytes.begin(), bytes.end()));
  }
  byte_vector_t read(const wchar_t* name) const {
    std::string s = g_t::test::read_file_bytes(file(name));
    return byte_vector_t(s.begin(), s.end());
  }
  bool exists(const wchar_t* name) const { return ::GetFileAttributesW(file(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
};

TEST_F(state_files, without_files_the_playlist_waits_for_its_default_tree_and_one_search_is_saved) {
  filesys_t fs(box.user_dir());
  EXPECT_EQ(fs.pl_root, nullptr);
  EXPECT_EQ(fs.ev_items, std::vector<std::wstring>{L"velkin_player"});
  fs.init_playlist();
  ASSERT_NE(fs.pl_root, nullptr);
  EXPECT_STREQ(fs.pl_root->unique_name.c_str(), L"<Playlist>");
  ASSERT_EQ(fs.pl_root->children_size(), 2);
  pl_item_t* sample = fs.pl_root->children_at(0);
  EXPECT_STREQ(sample->name.c_str(), L"sample");
  EXPECT_FALSE(sample->is_path_assign);
  // "C:\" always resolves; Music and Videos where the known folders exist; the saved search with Videos.
  // Each target is named by its display name and has its display-name path, as the shell shows them.
  std::vector<std::wstring> expected, shown;
  auto expect_folder = [&](const std::wstring& fs_path) {
    if (fs_path.empty()) return;
    std::wstring text = g_t::test::shell_display_path(fs_path);
    // Takes the part after the last backslash. Without one, `rfind` gives npos, and npos + 1 wraps
    // to 0, so the whole text serves as the name.
    expected.push_back(text.substr(text.rfind(L'\\') + 1) + L" -> " + text);
  };
  expect_folder(L"C:\\");
  expect_folder(g_t::test::known_folder_path(FOLDERID_Music));
  std::wstring videos = g_t::test::known_folder_path(FOLDERID_Videos);
  expect_folder(videos);
  if (!videos.empty()) expected.push_back(L".mp3 -> <Everything>\\.mp3");
  for (pl_item_t* child : *sample) {
    // Placeholder children are no targets, so they are left out of the comparison.
    if (child->is_placeholder) continue;
    EXPECT_TRUE(child->is_path_assign);
    EXPECT_STREQ(child->unique_name.c_str(), child->path.disp_name.c_str());
    EXPECT_STREQ(child->name.c_str(), child->path.disp_name.c_str());
    shown.push_back(std::wstring(child->name.c_str()) + L" -> " + child->path.path.c_str());
  }
  // Comparing whole lists also checks the order and that no further target was added.
  EXPECT_EQ(shown, expected);
  fs.init_playlist();  // a tree is never built twice
  EXPECT_EQ(fs.pl_root->children_at(0), sample);
  // A missing file is not an unreadable one, so nothing may be moved aside.
  EXPECT_FALSE(exists(L"playlist.bin.bad"));
  EXPECT_FALSE(exists(L"ev_items.bin.bad"));
}

TEST_F(state_files, readable_files_give_the_tree_and_the_searches) {
  byte_vector_t playlist = fixture(L"playlist_v3.bin");
  write(L"playlist.bin", playlist);
  write(L"ev_items.bin", ev_bytes({1, 2}, {L"abc", L"velkin_player"}));
  // The constructor does the reading, so both files must be written before this line.
  filesys_t fs(box.user_dir());
  ASSERT_NE(fs.pl_root, nullptr);
  EXPECT_EQ(dump_tree(fs.pl_root), expected_tree(3));
  EXPECT_STREQ(fs.pl_root->saved_current_name.c_str(), L"お気に入り");
  EXPECT_EQ(fs.ev_items, (std::vector<std::wstring>{L"abc", L"velkin_player"}));
  byte_vector_t sent{3};
  fs.serialize_playlist(sent);  // what the saver link sends for it
  EXPECT_EQ(sent, playlist);
  // Starts empty, unlike `sent` above: `serialize_ev_items` writes the version itself, and its
  // output must equal the whole file.
  byte_vector_t searches;
  fs.serialize_ev_items(searches);
  EXPECT_EQ(searches, read(L"ev_items.bin"));
}

TEST_F(state_files, unreadable_files_are_moved_aside_before_anything_replaces_them) {
  byte_vector_t v3 = fixture(L"playlist_v3.bin");
  struct {
    const char* what;
    byte_vector_t playlist;
    byte_vector_t searches;
  } cases[] = {
      {"another version of both", [&] {
         byte_vector_t b = v3;
         b[0] = 4;
         return b;
       }(), ev_bytes({2, 1}, {L"abc"})},
      {"cut files", byte_vector_t(v3.begin(), v3.end() - 1), ev_bytes({1, 2}, {L"abc"})},
      {"empty files", {}, {}},
  };
  for (auto& c : cases) {
    // The set-aside files of the case before are deleted first, so the checks at the end cannot
    // pass on old ones.
    SCOPED_TRACE(c.what);
    ::DeleteFileW(file(L"playlist.bin.bad").c_str());
    ::DeleteFileW(file(L"ev_items.bin.bad").c_str());
    write(L"playlist.bin", c.playlist);
    write(L"ev_items.bin", c.searches);
    {
      // The inner block destroys the file system before the files are checked, so the checks see
      // what is left after its whole life.
      filesys_t fs(box.user_dir());
      EXPECT_EQ(fs.pl_root, nullptr);
      // A missing file gives the default search, but an unreadable one, even of 0 bytes, gives an
      // empty list.
      EXPECT_TRUE(fs.ev_items.empty());  // not the default search either
    }
    EXPECT_FALSE(exists(L"playlist.bin"));
    EXPECT_FALSE(exists(L"ev_items.bin"));
    // The set-aside file must hold the very bytes that could not be read, so nothing of the user's
    // data is lost.
    EXPECT_EQ(read(L"playlist.bin.bad"), c.playlist);
    EXPECT_EQ(read(L"ev_items.bin.bad"), c.searches);
  }
}

}  // namespace
