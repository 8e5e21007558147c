// "viewer_cm.bin" and "viewer_bm.bin" from files written by fixtures/make_viewer_fixtures.py: read and
// written back byte for byte, damaged files, and both stores sent through the real saver and read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "core/base/cs.h"
#include "core/clients/saver_link.h"
#include "tests/helpers/saver_support.h"
#include "tests/support/sandbox.h"
#include "viewer/view/viewer_view.h"

namespace {

using namespace g_t::test;
using entry_t = g_t::viewer_view_t::cursor_memory_entry_t;

// Parses fixture files of the viewer's cursor memory and bookmarks into heap-allocated entries,
// compares them as texts, and serialises them again from the viewer's global store. The
// serialisers take no entries as input, so scoped guards swap the test's vector into the store
// under its lock and swap it back at the end. The test's own list deletes its entries, so it must
// outlive the guard. The last test sends both stores through a separate saver process and reads
// the files that process leaves in a sandbox.
std::string fixture(const wchar_t* name) { return read_file_bytes(g_t::get_module_dir() + L"fixtures\\" + name); }

struct entries_t {
  ~entries_t() {
    for (entry_t* e : list) delete e;
  }
  std::vector<entry_t*> list;
};

entries_t read(const std::string& bytes) {
  entries_t out;
  g_t::viewer_view_t::read_cursor_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out.list);
  return out;
}

// key | unique | name | flag, one text per entry.
std::vector<std::wstring> describe(const entries_t& entries) {
  std::vector<std::wstring> out;
  for (const entry_t* e : entries.list)
    out.push_back(e->folder_key + L"|" + e->unique_path + L"|" + e->file_name + (e->search ? L"|1" : L"|0"));
  return out;
}

// The store's entries for one test; what it held comes back at the end.
class stored_entries_t {
 public:
  // Swapping exchanges the vectors' contents without copying an entry: the store gets the test's
  // entries and the caller's vector holds what the store had. The caller must leave that vector
  // alone until the destructor swaps again, or the store would get back something else.
  explicit stored_entries_t(std::vector<entry_t*>* entries) : entries_(entries) {
    g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
    std::swap(g_t::viewer_view_t::get_cursor_memory(), *entries_);
  }
  ~stored_entries_t() {
    g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
    std::swap(g_t::viewer_view_t::get_cursor_memory(), *entries_);
  }

 private:
  std::vector<entry_t*>* entries_;
};

// A link that is never connected; the stores are handed to it when a test's link ends.
g_t::saver_t& parked_link() {
  // A function-local static is built on the first call and lives until the program ends, so it
  // outlasts a link that a test keeps on its stack.
  static g_t::saver_t parked([] {
    g_t::saver_t::options_t o;
    o.pipe_name = L"\\\\.\\pipe\\viewer_memory_file_test_unused";
    o.start_thread = false;
    return o;
  }());
  return parked;
}

// The folder key and the unique path differ in case, and in the second entry also in the prefix,
// so a reader that mixed up the two fields would be noticed.
const std::vector<std::wstring> two = {L"C:\\comics\\vol 2|c:\\comics\\vol 2|010.png|0",
                                       L"<Everything>\\D:\\scans|d:\\scans|日本語.jpg|1"};

TEST(viewer_memory_file, a_file_is_read_and_serialised_again_byte_for_byte) {
  const std::string bytes = fixture(L"cm_two.bin");
  ASSERT_FALSE(bytes.empty());
  entries_t entries = read(bytes);
  EXPECT_EQ(describe(entries), two);
  for (const entry_t* e : entries.list) EXPECT_EQ(e->index, 0);
  std::vector<uint8_t> blob;
  {
    stored_entries_t stored(&entries.list);
    g_t::viewer_view_t::serialize_cursor_memory(blob);
  }
  EXPECT_EQ(bytes_of(blob), bytes);
}

// Only the current layout is read; a count beyond the data makes no entries past its end; a cut
// entry keeps what fits.
TEST(viewer_memory_file, damaged_or_other_versions_give_only_what_fits) {
  // The cut entry shows how reading stops inside an entry: the second one keeps its folder key,
  // while the unique path and file name stay empty and the flag stays 0.
  const struct {
    const wchar_t* file;
    std::vector<std::wstring> entries;
  } cases[] = {
      {L"cm_version1.bin", {}},
      {L"cm_version3.bin", {}},
      {L"cm_short.bin", {}},
      {L"cm_count_beyond.bin", two},
      {L"cm_cut_entry.bin", {two[0], L"<Everything>\\D:\\scans|||0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file, c.file + wcslen(c.file)));
    const std::string bytes = fixture(c.file);
    // Empty input would also give no entries, so without this check the cases that expect none
    // could pass with no fixture at all.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(describe(read(bytes)), c.entries);
  }
}

using bookmark_t = g_t::viewer_view_t::bookmark_t;

struct marks_t {
  ~marks_t() {
    for (bookmark_t* b : list) delete b;
  }
  std::vector<bookmark_t*> list;
};

// The texts are copied into the result before marks is destroyed and deletes the bookmarks.
std::vector<std::wstring> read_marks(const std::string& bytes) {
  marks_t marks;
  g_t::viewer_view_t::read_bookmarks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &marks.list);
  std::vector<std::wstring> out;
  for (const bookmark_t* b : marks.list) out.push_back(b->text);
  return out;
}

// The store's bookmarks for one test.
class stored_marks_t {
 public:
  explicit stored_marks_t(std::vector<bookmark_t*>* marks) : marks_(marks) {
    g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
    std::swap(g_t::viewer_view_t::get_bookmarks(), *marks_);
  }
  ~stored_marks_t() {
    g_t::lock_t l(g_t::viewer_view_t::get_store_lock());
    std::swap(g_t::viewer_view_t::get_bookmarks(), *marks_);
  }

 private:
  std::vector<bookmark_t*>* marks_;
};

const std::vector<std::wstring> marks = {L"C:\\comics\\vol 2\\010.png", L"d:\\scans\\日本語.jpg"};

TEST(viewer_bookmark_file, a_file_is_read_and_serialised_again_byte_for_byte_and_damage_gives_whole_entries) {
  const std::string bytes = fixture(L"bm_two.bin");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(read_marks(bytes), marks);
  marks_t read;
  g_t::viewer_view_t::read_bookmarks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &read.list);
  std::vector<uint8_t> blob;
  {
    stored_marks_t stored(&read.list);
    g_t::viewer_view_t::serialize_bookmarks(blob);
  }
  EXPECT_EQ(bytes_of(blob), bytes);
  EXPECT_TRUE(read_marks(fixture(L"bm_version2.bin")).empty());
  // A cut bookmark is dropped whole, unlike a cut cursor memory entry, which keeps the fields read
  // so far.
  EXPECT_EQ(read_marks(fixture(L"bm_cut_entry.bin")), std::vector<std::wstring>{marks[0]});
}

TEST(viewer_memory_file, the_real_saver_writes_both_stores_for_the_next_start) {
  sandbox_t box("vmemfile");
  box.make_user_dir();
  entries_t entries = read(fixture(L"cm_two.bin"));
  marks_t bookmarks;
  for (const std::wstring& text : marks) {
    bookmarks.list.push_back(new bookmark_t());
    bookmarks.list.back()->text = text;
  }
  DWORD saver_id = 0;
  {
    // Both guards are declared before the link and so end after it: the stores hold the test's
    // data for as long as the link exists.
    stored_entries_t stored(&entries.list);
    stored_marks_t stored_marks(&bookmarks.list);
    g_t::saver_t::options_t o;
    o.pipe_name = saver_pipe_name(box);
    o.saver_path = box.install(L"velkin_player_saver.exe");
    o.start_thread = false;
    g_t::saver_t link(o);
    g_t::viewer_view_t::install_saver_sources(link);
    g_t::viewer_view_t::set_store_dirty(g_t::saver_viewer_cm);
    g_t::viewer_view_t::set_store_dirty(g_t::saver_viewer_bm);
    link.save();
    EXPECT_FALSE(link.is_dirty(g_t::saver_viewer_cm));
    EXPECT_FALSE(link.is_dirty(g_t::saver_viewer_bm));
    saver_id = link.saver_process_id();
    ASSERT_NE(saver_id, 0u);
    // The link is a local of this block, so the stores must be handed to the parked one before it
    // is destroyed.
    g_t::viewer_view_t::install_saver_sources(parked_link());
  }
  g_t::handle_t process = open_process(saver_id);
  // Without a handle there is no process to wait for. Otherwise the files are read only after the
  // saver, which writes them from its own process, has exited.
  if (process) {
    ASSERT_TRUE(wait_exit(process, 20000));
  }
  EXPECT_EQ(describe(read(read_file_bytes(box.user_dir() + L"viewer_cm.bin"))), two);
  EXPECT_EQ(read_file_bytes(box.user_dir() + L"viewer_bm.bin"), fixture(L"bm_two.bin"));
}

}  // namespace
