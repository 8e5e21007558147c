// What the file system tells of single items and keeps for the program: bytes, type, size and times,
// whether one path text lies below another, the saved searches with their announcements, and the
// file cache of temporary files.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/temp_file.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::filesys_t;
using g_t::path_t;

// Queries a filesys_t about single items and checks the lists it keeps between calls. A test turns
// a text or a playlist node into a path_t, then asks that one path for its bytes, info or times,
// before and after the file behind it changes. Saved searches and cached files stay in the
// filesys_t until they are removed or released, so the search test clears its list first and the
// cache test releases the cache as its last action. The window scope makes the test thread work
// for window 0, the window named in the recorded view calls.
class file_info : public ::testing::Test {
 protected:
  void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  // A failed conversion is recorded and the path is still returned, because gtest's ASSERT macros
  // can only leave a function that returns void.
  path_t make(const std::wstring& text) {
    path_t p;
    EXPECT_TRUE(fs->make_path(p, text.c_str()));
    return p;
  }
  bool exists(const std::wstring& file) { return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

  g_t::test::sandbox_t box{"file_info"};
  // Built from box, so it must stay declared after it. The text ends in a backslash: tests append
  // file names to it directly.
  std::wstring base = g_t::without_long_prefix(box.dir());
  g_t::test::test_tree_t tree;
  filesys_t* fs = tree.fs;
  g_t::test::window_scope_t window{0};
};

// The rows fix a case-blind prefix match that must end at a separator: "C:\ab" fails under "C:\a"
// because a 'b' follows the prefix. Equal paths are not parent and child, except that an empty
// parent lies above everything, even an empty child.
TEST(is_parent, a_child_lies_strictly_below_its_parent_at_a_backslash) {
  struct row_t {
    const wchar_t* parent;
    const wchar_t* child;
    bool expected;
  } rows[] = {
      {L"C:\\a", L"c:\\A\\b", true},  {L"C:\\a", L"C:\\ab", false}, {L"C:\\a", L"C:\\A", false},
      {L"", L"C:\\anything", true},    {L"", L"", true},             {L"C:\\a\\b", L"C:\\a", false},
      {L"<Playlist>", L"<playlist>\\x", true},
  };
  for (const row_t& row : rows)
    EXPECT_EQ(filesys_t::is_parent(row.parent, row.child), row.expected)
        << std::string(row.parent, row.parent + wcslen(row.parent)) << " / "
        << std::string(row.child, row.child + wcslen(row.child));
}

TEST_F(file_info, a_file_gives_its_bytes_size_times_and_type_and_a_folder_its_times) {
  const std::wstring file = base + L"song.txt";
  g_t::test::write_file_bytes(file, "twelve bytes");
  path_t p = make(file);
  int size = 0;
  // The buffer belongs to the caller, who frees it with std::free; its length comes back only
  // through size, so the text is built from both.
  void* data = fs->get_file_data(&p, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(data), size), "twelve bytes");
  std::free(data);

  g_t::file_info_t info;
  ASSERT_TRUE(fs->get_file_info(&p, &info));
  EXPECT_EQ(info.size, 12u);
  EXPECT_NE(info.written, 0u);
  EXPECT_NE(info.created, 0u);
  EXPECT_STRNE(info.type_name.c_str(), L"");
  uint64_t created = 0, accessed = 0, written = 0;
  ASSERT_TRUE(fs->get_file_time(&p, &created, &accessed, &written));
  EXPECT_EQ(written, info.written);

  // Drops the trailing backslash of base, so the path names the folder itself.
  path_t folder = make(base.substr(0, base.size() - 1));
  ASSERT_TRUE(fs->get_file_info(&folder, &info));
  EXPECT_NE(info.written, 0u);
  EXPECT_EQ(fs->get_file_data(&folder, &size), nullptr);

  // A file that has gone leaves zeros, and its bytes and times are not there.
  ASSERT_TRUE(::DeleteFileW(file.c_str()));
  // The path was made while the file existed and stays usable. get_file_info still returns true
  // here, so its result does not show that the file exists; get_file_time does return false.
  ASSERT_TRUE(fs->get_file_info(&p, &info));
  EXPECT_EQ(info.size, 0u);
  EXPECT_EQ(info.written, 0u);
  EXPECT_EQ(fs->get_file_data(&p, &size), nullptr);
  EXPECT_FALSE(fs->get_file_time(&p, &created, &accessed, &written));
}

TEST_F(file_info, a_playlist_entry_answers_for_its_target_and_a_virtual_folder_has_nothing) {
  const std::wstring file = base + L"entry.txt";
  g_t::test::write_file_bytes(file, "abc");
  g_t::pl_item_t* entry = g_t::test::add_assigned(tree.root, file);
  // This folder has no target on disk, so below it yields no bytes, yet get_file_info succeeds
  // with size 0 and an empty type name.
  g_t::pl_item_t* virtual_folder = g_t::test::add_folder(tree.root, L"v");
  path_t of_entry, of_folder;
  ASSERT_TRUE(fs->make_path_from_pl_item(of_entry, entry));
  ASSERT_TRUE(fs->make_path_from_pl_item(of_folder, virtual_folder));
  int size = 0;
  void* data = fs->get_file_data(&of_entry, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 3);
  std::free(data);
  g_t::file_info_t info;
  ASSERT_TRUE(fs->get_file_info(&of_entry, &info));
  EXPECT_EQ(info.size, 3u);
  EXPECT_EQ(fs->get_file_data(&of_folder, &size), nullptr);
  ASSERT_TRUE(fs->get_file_info(&of_folder, &info));
  EXPECT_EQ(info.size, 0u);
  EXPECT_STREQ(info.type_name.c_str(), L"");
}

TEST_F(file_info, a_query_saved_twice_in_other_case_is_kept_and_announced_once) {
  g_t::test::view_recorder_t views;
  {
    // The lock is held for the clearing only and is released at the brace, before any search is
    // added.
    g_t::lock_t l(fs->cs);
    fs->ev_items.clear();
  }
  // A node that shows the saved searches lists them again.
  g_t::pl_item_t* searches = g_t::test::add_assigned(tree.root, L"<Everything>");
  ASSERT_NE(searches, nullptr);
  fs->add_ev_item(L"Music ext:mp3");
  fs->add_ev_item(L"music EXT:MP3");
  // The first spelling wins: the second text differs only in case and is dropped rather than
  // replacing it.
  EXPECT_EQ(fs->ev_items, (std::vector<std::wstring>{L"Music ext:mp3"}));
  {
    g_t::lock_t l(fs->cs);
    EXPECT_EQ(fs->update_queue, std::vector<g_t::pl_item_t*>{searches});
  }
  // Compares the whole recording, so an announcement for the duplicate would lengthen the list and
  // fail here, as would a changed order.
  EXPECT_EQ(views.calls, (std::vector<std::string>{"ev filelist w0", "ev address0 w0", "ev address1 w0",
                                                   "ev tree0 w0 +tree0 +fs", "ev tree1 w0 +tree1 +fs"}));
  views.calls.clear();
  fs->remove_ev_item(L"MUSIC ext:mp3");
  EXPECT_TRUE(fs->ev_items.empty());
  EXPECT_EQ(views.count("ev filelist"), 1u);
  views.calls.clear();
  fs->remove_ev_item(L"not saved");  // announced all the same
  EXPECT_EQ(views.count("ev filelist"), 1u);
}

TEST_F(file_info, the_cache_keeps_both_files_of_one_key_finds_the_first_and_deletes_them_at_release) {
  ASSERT_TRUE(fs->add_cache(L"C:\\music\\pack.zip", "first", 5));
  // Differs from the key above only in case. Adding does not replace or merge: both files are
  // kept, and a lookup gives the earlier one.
  ASSERT_TRUE(fs->add_cache(L"c:\\MUSIC\\pack.zip", "second", 6));
  ASSERT_TRUE(fs->add_cache(L"C:\\other.zip\\inner.zip", "inner", 5));
  filesys_t::cache_entry_t* found = fs->get_cache(L"C:\\Music\\Pack.zip");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(g_t::test::read_file_bytes(found->file), "first");
  EXPECT_NE(found->file.find(L"pack"), std::wstring::npos);  // named after the key's last component
  // get_cache2 searches a list of its own, so a key added with add_cache is not found there.
  EXPECT_EQ(fs->get_cache2(L"C:\\music\\pack.zip"), nullptr);
  EXPECT_EQ(fs->get_cache(L"C:\\music"), nullptr);
  std::vector<std::wstring> files;
  {
    g_t::lock_t l(fs->cs);
    // Copies the file names out, since they are still needed after release_file_cache to check
    // that the files are gone.
    for (filesys_t::cache_entry_t* e : fs->file_cache) files.push_back(e->file);
  }
  ASSERT_EQ(files.size(), 3u);
  EXPECT_NE(files[0], files[1]);

  // A host's reply is taken only inside the program's temporary folder.
  const std::wstring outside = base + L"mine.txt";
  g_t::test::write_file_bytes(outside, "keep me");
  const std::wstring inside = g_t::get_temp_folder() + L"member.bin";
  g_t::test::write_file_bytes(inside, "member");
  // Begins with the temporary folder's text but climbs out of it through "..", so comparing
  // prefixes alone would wrongly accept it.
  const std::wstring escape = g_t::get_temp_folder() + L"..\\escape.txt";
  struct row_t {
    std::wstring reply;
    bool taken;
  } rows[] = {{std::wstring(), false}, {outside, false}, {escape, false}, {inside, true}};
  // The reply is handed over as narrow bytes, each wide character cut to one char, which keeps
  // these paths intact only while they are ASCII.
  for (const row_t& row : rows)
    EXPECT_EQ(fs->add_host_file(fs->file_cache2, L"dragged", std::string(row.reply.begin(), row.reply.end())),
              row.taken)
        << std::string(row.reply.begin(), row.reply.end());
  ASSERT_NE(fs->get_cache2(L"DRAGGED"), nullptr);

  // Releasing empties both lists and deletes their files. That includes inside, which the test
  // wrote itself: an accepted file passes to the cache. The refused outside file never entered a
  // list and must survive.
  fs->release_file_cache();
  EXPECT_EQ(fs->get_cache(L"C:\\music\\pack.zip"), nullptr);
  EXPECT_EQ(fs->get_cache2(L"dragged"), nullptr);
  for (const std::wstring& f : files) EXPECT_FALSE(exists(f));
  EXPECT_FALSE(exists(inside));
  EXPECT_TRUE(exists(outside));
}

}  // namespace
