// Item paths: the record against golden files, copies and moves that count on the playlist node, hash
// keys, archive members, file-system paths, folders, and the texts the file system splits and makes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwctype>
#include <functional>

#include "core/base/app_name.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_keys.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::byte_reader_t;
using g_t::byte_vector_t;
using g_t::path_t;
using g_t::pl_item_t;

// Ten times eight characters plus ".mp3" gives 84. Together with the archive's 70 and a separator,
// the member's path is 155 characters long, well over the 127 checked below.
const std::wstring long_japanese = [] {
  std::wstring s;
  for (int i = 0; i < 10; ++i) s += L"ながいなまえの曲";
  return s + L".mp3";
}();
// 10 characters, then eight times seven, then ".zip": 70 in all.
const std::wstring archive = [] {
  std::wstring s = L"C:\\音楽\\アルバム";
  for (int i = 0; i < 8; ++i) s += L"とても長い名前";
  return s + L".zip";
}();

// Writes one item, a 16-bit size that includes itself and then the contents. No terminator is
// added, so items can be appended one after another.
void append_item(byte_vector_t& list, const byte_vector_t& id) {
  uint16_t cb = static_cast<uint16_t>(id.size() + 2);
  g_t::append_bytes(list, &cb, 2);
  g_t::append_bytes(list, id.data(), id.size());
}

byte_vector_t utf16(const wchar_t* s) {
  byte_vector_t out;
  // wcslen leaves out the terminating zero and wchar_t has two bytes on Windows, so "ab" gives
  // four bytes.
  g_t::append_bytes(out, s, wcslen(s) * 2);
  return out;
}

// The paths the golden records were written from.
path_t no_idl_path() {
  path_t p;
  p.path.assign(L"<Everything>\\.mp3");
  p.disp_name.assign(L".mp3");
  // Kind and attributes match what make_path gives a saved search in the last test of this file.
  p.kind = 2;
  p.attributes = 0x20000014;
  return p;
}

path_t desktop_path() {
  path_t p;
  p.disp_name.assign(L"Desktop");
  const BYTE terminator[2] = {};
  // A length of 0 with a pointer that is not null makes an empty list, which the record must keep
  // apart from a path without any list.
  p.idl.assign(terminator, 0);
  // A value other than zero, so that a reader or writer that skips this field shows up.
  p.reserved = 0x12345678;
  p.attributes = SFGAO_FOLDER;
  return p;
}

path_t japanese_member_path() {
  path_t p;
  p.path.assign((archive + L"\\" + long_japanese).c_str());
  p.disp_name.assign(long_japanese.c_str());
  // Counts the archive's text and the backslash after it, 70 + 1 = 71, so the member's own name
  // starts at index 71.
  p.container_len = static_cast<uint32_t>(archive.size() + 1);
  byte_vector_t list;
  byte_vector_t drive = {'/', 'C', ':', '\\'};
  // Pads the item with zeros to 23 bytes, which become 25 with the size field. The second item has
  // 2 + 16 bytes of contents and comes to 20.
  drive.resize(23);
  byte_vector_t file = {'2', 0};
  byte_vector_t name = utf16(L"アルバム.zip");
  file.insert(file.end(), name.begin(), name.end());
  append_item(list, drive);
  append_item(list, file);
  p.idl.assign(list.data(), static_cast<UINT>(list.size()));
  p.attributes = 0x40001 | g_t::ATTR_SEVEN_ZIP;
  return p;
}

byte_vector_t record_of(const path_t& p) {
  byte_vector_t out;
  p.serialize(out);
  return out;
}

// Each case is checked in both directions: the path built here must write exactly the stored
// bytes, and the path read from those bytes must pass its own check and write them again.
TEST(path_record, matches_the_documented_layout_byte_for_byte_and_reads_back) {
  struct {
    const wchar_t* file;
    std::function<path_t()> make;
    std::function<void(const path_t&)> check;
  } cases[] = {
      {L"path_no_idl.bin", no_idl_path, [](const path_t& p) { EXPECT_EQ(p.idl.ptr, nullptr); }},
      {L"path_desktop.bin", desktop_path,
       [](const path_t& p) {
         ASSERT_NE(p.idl.ptr, nullptr);  // the desktop's own list, not "no list"
         EXPECT_EQ(p.idl.size, 0u);
         EXPECT_EQ(p.reserved, 0x12345678u);
       }},
      {L"path_japanese_member.bin", japanese_member_path,
       [](const path_t& p) {
         // Long enough that the path does not fit into 127 characters.
         EXPECT_GT(p.path.size(), 127u);
         EXPECT_STREQ(p.disp_name.c_str(), long_japanese.c_str());
         EXPECT_TRUE(const_cast<path_t&>(p).is_archive_member());
         ASSERT_NE(p.idl.last, nullptr);
         EXPECT_EQ(p.idl.last->mkid.cb, 2 + 2 + 2 * 8);  // the archive's own item id
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file);
    byte_vector_t golden = g_t::test::fixture(c.file);
    // Stops when the stored record could not be loaded, because the checks that follow would mean
    // nothing with an empty one.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(record_of(c.make()), golden);
    path_t read;
    byte_reader_t in(golden.data(), golden.size());
    std::wstring scratch;
    ASSERT_TRUE(read.deserialize(in, scratch));
    // The reader must stop exactly at the record's end, otherwise whatever is stored behind it
    // would be read from the wrong place.
    EXPECT_EQ(in.remaining(), 0u);
    c.check(read);
    EXPECT_EQ(record_of(read), golden);
  }
}

TEST(path_record, reserved_survives_the_record_but_not_a_copy_assignment) {
  path_t source = desktop_path();
  // Constructed first and assigned afterwards, so that the assignment operators are tested and not
  // the constructors. Both leave reserved at 0 although the source has 0x12345678.
  path_t copy;
  copy = source;
  EXPECT_EQ(copy.reserved, 0u);
  path_t moved;
  moved = std::move(source);
  EXPECT_EQ(moved.reserved, 0u);
  byte_vector_t golden = g_t::test::fixture(L"path_desktop.bin");
  path_t read;
  byte_reader_t in(golden.data(), golden.size());
  std::wstring scratch;
  ASSERT_TRUE(read.deserialize(in, scratch));
  EXPECT_EQ(read.reserved, 0x12345678u);
}

TEST(path_record, a_record_cut_short_or_with_a_damaged_item_list_is_refused) {
  byte_vector_t golden = g_t::test::fixture(L"path_japanese_member.bin");
  // Tries each possible cut, from no bytes at all to one byte short, so every field is once the
  // one that breaks off.
  for (size_t n = 0; n < golden.size(); ++n) {
    path_t read;
    byte_reader_t in(golden.data(), n);
    std::wstring scratch;
    EXPECT_FALSE(read.deserialize(in, scratch)) << "cut at " << n;
  }
  // The list count sits behind both texts and the container length.
  size_t count_at = 4 + 2 * (archive.size() + 1 + long_japanese.size() + 1) + 4 + 2 * (long_japanese.size() + 1) + 4;
  uint32_t count;
  std::memcpy(&count, golden.data() + count_at, 4);
  // Confirms the offset before anything is overwritten. If the layout moved, the damage below
  // would land in another field and the refusals would prove nothing.
  ASSERT_EQ(count, 25u + 20 + 2);  // two items and the terminator
  // Offset 25 is the start of the second item, which is 20 bytes long and ends at 45, where the
  // two-byte terminator begins. With 21 instead, it ends at 46, in the middle of the terminator.
  struct {
    const char* damage;
    size_t offset;  // from the start of the list
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"first item runs past the count", 0, {0xFF, 0x00}},
      {"first item shorter than its size field", 0, {0x01, 0x00}},
      {"terminator before the count ends", 25, {0x00, 0x00}},
      {"second item ends inside the terminator", 25, {21, 0x00}},
  };
  for (auto& c : cases) {
    byte_vector_t damaged = golden;
    // The additional 4 steps over the count, so that offsets are relative to the list's first
    // byte.
    std::memcpy(damaged.data() + count_at + 4 + c.offset, c.bytes.data(), c.bytes.size());
    path_t read;
    byte_reader_t in(damaged.data(), damaged.size());
    std::wstring scratch;
    EXPECT_FALSE(read.deserialize(in, scratch)) << c.damage;
  }
  byte_vector_t short_list = golden;  // a count of 1 cannot even hold the terminator
  uint32_t one = 1;
  std::memcpy(short_list.data() + count_at, &one, 4);
  path_t read;
  byte_reader_t in(short_list.data(), short_list.size());
  std::wstring scratch;
  EXPECT_FALSE(read.deserialize(in, scratch));
}

// A path that refers to `node` as a pane's would, holding a reference and, if asked, an open count.
path_t path_to(pl_item_t* node, bool open) {
  path_t p;
  p.path.assign(L"<Playlist>\\x");
  p.is_pl_item = 1;
  p.pl_item = node;
  // The fields are set directly, so the reference has to be counted by hand here; the path gives
  // it back when it is destroyed.
  node->ref_count.fetch_add(1);
  if (open) {
    // Marks that this path owes the node one open count. Without the mark the count added below
    // would not be taken back.
    p.holds_open_count = 1;
    node->open_count.fetch_add(1);
  }
  return p;
}

TEST(path_copy, copies_and_moves_count_references_and_open_counts_on_the_node) {
  struct counts_t {
    uint32_t refs, opens;
  };
  // The paths in each case are local to its function, so their destructors have run before the
  // final counts are compared. All must come back to one reference and no open count, whatever
  // happened in between.
  struct {
    const char* what;
    std::function<void(pl_item_t* a, pl_item_t* b)> run;
    counts_t a, b;  // afterwards; each node starts with the one reference of its tree
  } cases[] = {
      {"a copy takes a reference but no open count",
       [](pl_item_t* a, pl_item_t*) {
         path_t source = path_to(a, true);
         path_t copy(source);
         EXPECT_EQ(copy.pl_item, a);
         EXPECT_EQ(copy.holds_open_count, 0);
         // The node's own reference, the source's and the copy's.
         EXPECT_EQ(a->ref_count.load(), 3u);
         EXPECT_EQ(a->open_count.load(), 1u);
       },
       {1, 0}, {1, 0}},
      {"copy assignment drops the target's node and its open count first",
       [](pl_item_t* a, pl_item_t* b) {
         path_t source = path_to(a, false);
         path_t target = path_to(b, true);
         // The target's hold on b goes from 2 references to 1 and from 1 open count to 0, while a
         // rises to 3. The open count is not passed on, as the source has none and a copy would
         // not take it.
         target = source;
         EXPECT_EQ(target.pl_item, a);
         EXPECT_EQ(target.holds_open_count, 0);
         EXPECT_EQ(b->ref_count.load(), 1u);
         EXPECT_EQ(b->open_count.load(), 0u);
         EXPECT_EQ(a->ref_count.load(), 3u);
       },
       {1, 0}, {1, 0}},
      {"a move takes the reference and the open count over",
       [](pl_item_t* a, pl_item_t*) {
         path_t source = path_to(a, true);
         path_t moved(std::move(source));
         EXPECT_EQ(source.pl_item, nullptr);
         EXPECT_EQ(source.holds_open_count, 0);
         EXPECT_EQ(moved.holds_open_count, 1);
         // Still two, the node's own and the moved path's: a move hands the reference over without
         // counting up. The source is left without a node, so its destructor has nothing to give
         // back.
         EXPECT_EQ(a->ref_count.load(), 2u);
         EXPECT_EQ(a->open_count.load(), 1u);
       },
       {1, 0}, {1, 0}},
      {"move assignment drops the target's node",
       [](pl_item_t* a, pl_item_t* b) {
         path_t source = path_to(a, true);
         path_t target = path_to(b, true);
         target = std::move(source);
         EXPECT_EQ(b->ref_count.load(), 1u);
         EXPECT_EQ(b->open_count.load(), 0u);
         EXPECT_EQ(a->ref_count.load(), 2u);
         EXPECT_EQ(a->open_count.load(), 1u);
       },
       {1, 0}, {1, 0}},
      {"assigning a path to itself changes nothing",
       [](pl_item_t* a, pl_item_t*) {
         path_t p = path_to(a, true);
         path_t& same = p;
         // An assignment that first dropped the target's hold would lose the open count here,
         // because source and target are the same object.
         p = same;
         p = std::move(same);
         EXPECT_EQ(p.holds_open_count, 1);
         EXPECT_EQ(a->ref_count.load(), 2u);
       },
       {1, 0}, {1, 0}},
      {"a copy of a path to the same node keeps the node alive",
       [](pl_item_t* a, pl_item_t*) {
         path_t p = path_to(a, true);
         path_t q = path_to(a, false);
         // p gives up its open count because copying from q brings none, but both paths keep their
         // reference, so the count stays at 3.
         p = q;
         EXPECT_EQ(a->ref_count.load(), 3u);
         EXPECT_EQ(a->open_count.load(), 0u);
       },
       {1, 0}, {1, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* a = new pl_item_t();
    auto* b = new pl_item_t();
    c.run(a, b);
    EXPECT_EQ(a->ref_count.load(), c.a.refs);
    EXPECT_EQ(a->open_count.load(), c.a.opens);
    EXPECT_EQ(b->ref_count.load(), c.b.refs);
    EXPECT_EQ(b->open_count.load(), c.b.opens);
    // Gives up the reference each node was created with, the last one left if the case kept its
    // counts right.
    a->release();
    b->release();
  }
}

TEST(path_keys, texts_hash_and_compare_without_regard_to_case) {
  g_t::path_key_t ab(L"Ab"), ab_lower(L"ab"), ba(L"ba");
  // The second character is shifted by one: 97 + 196 = 293, and "ba" would give 98 + 194 = 292.
  EXPECT_EQ(ab.hash, 97u + (98u << 1));
  EXPECT_EQ(ab, ab_lower);
  EXPECT_EQ(ab.hash, ab_lower.hash);
  EXPECT_FALSE(ab == ba);
  // Only the low byte of each character counts, shifted by its index modulo 4.
  EXPECT_EQ(g_t::path_key_t(L"\u97F3aaaa").hash, 0xF3u + (97u << 1) + (97u << 2) + (97u << 3) + 97u);

  path_t a = japanese_member_path(), b = japanese_member_path(), c = japanese_member_path();
  // Changes only the case of the drive letter, so the two texts differ as strings but not as keys.
  b.path.assign(std::wstring(a.path.c_str()).replace(0, 1, L"c").c_str());
  c.idl.clear();
  g_t::path_idl_key_t ka(&a), kb(&b), kc(&c);
  uint32_t sum = 0;
  // Unlike the text key above, this hash is a plain sum of the whole 16-bit lower-case characters,
  // with no shift and no cut to the low byte.
  for (const wchar_t* p = a.path.c_str(); *p; ++p) sum += static_cast<uint16_t>(towlower(*p));
  EXPECT_EQ(ka.hash, sum);
  EXPECT_EQ(ka, kb);            // same text without case, same last item id
  EXPECT_FALSE(ka == kc);       // no list on one side
  // Repeating the last item makes the list longer but leaves its last id the same. The keys stay
  // equal, which shows that the items before the last are not compared.
  b.idl.append(b.idl.last, b.idl.last->mkid.cb);  // another last id (a copy at another place is equal)
  EXPECT_EQ(ka, g_t::path_idl_key_t(&b));
  // The size 6 covers its own two bytes and the four that follow.
  const BYTE other[] = {6, 0, 'x', 'y', 'z', 'w'};
  b.idl.append(other, sizeof other);
  EXPECT_FALSE(ka == g_t::path_idl_key_t(&b));
}

// The container length includes the separator, 8 + 1 = 9 for "C:\\a.zip". The archive's own path
// has 8 characters and falls short of it, while "C:\\a.zip\\" reaches 9 and counts as a member. A
// length of 0 means no archive is involved.
TEST(path_queries, archive_files_are_not_members_of_themselves) {
  struct {
    const wchar_t* text;
    uint32_t container_len;
    bool member;
  } cases[] = {
      {L"C:\\a.zip", 9, false},       // the archive itself
      {L"C:\\a.zip\\x.jpg", 9, true},  // a member
      {L"C:\\a.zip\\", 9, true},
      {L"C:\\a.jpg", 0, false},
  };
  for (auto& c : cases) {
    path_t p;
    p.path.assign(c.text);
    p.container_len = c.container_len;
    EXPECT_EQ(p.is_archive_member(), c.member) << c.text;
  }
}

class shell_paths : public ::testing::Test {
 protected:
  g_t::test::sandbox_t box{"fspaths"};
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The folders have to exist before the files are written into them.
    for (const wchar_t* d : {L"one", L"two"}) ::CreateDirectoryW((box.dir() + d).c_str(), nullptr);
    for (const wchar_t* f : {L"one\\a.txt", L"one\\b.txt", L"two\\c.txt"}) g_t::test::write_file_bytes(box.dir() + f, "x");
  }
  path_t make(const std::wstring& text) {
    path_t p;
    // An EXPECT and not an ASSERT, because an ASSERT returns without a value and cannot be used in
    // a function that returns one. On failure the caller goes on with whatever make_path left in
    // the path.
    EXPECT_TRUE(g_t::filesys_t::inst()->make_path(p, text.c_str())) << text;
    return p;
  }
  // The paths read back carry no long-path prefix, so the expected texts must be built without it.
  std::wstring dir() const { return g_t::without_long_prefix(box.dir()); }
};

TEST_F(shell_paths, file_system_paths_and_folders_of_made_paths) {
  path_t file = make(dir() + L"one\\a.txt");
  EXPECT_STREQ(file.get_fs_path(), (dir() + L"one\\a.txt").c_str());
  EXPECT_STREQ(file.disp_name.c_str(), L"a.txt");
  EXPECT_FALSE(file.is_folder());
  path_t folder = make(dir() + L"one");
  EXPECT_TRUE(folder.is_folder());
  EXPECT_TRUE(folder.is_filesystem());
  EXPECT_STREQ(folder.get_fs_path(), (dir() + L"one").c_str());
  path_t search = make(L"<everything>\\abc");
  // For an item that is not in the file system the result is an empty text, not a null pointer.
  EXPECT_STREQ(search.get_fs_path(), L"");
  EXPECT_FALSE(search.is_filesystem());
}

TEST_F(shell_paths, items_in_the_same_folder_share_the_parent_list) {
  path_t a = make(dir() + L"one\\a.txt"), b = make(dir() + L"one\\b.txt"), c = make(dir() + L"two\\c.txt");
  path_t search = make(L"<Everything>\\abc"), root = make(L"<Everything>");
  EXPECT_TRUE(a.is_same_idl(b));
  EXPECT_FALSE(a.is_same_idl(c));
  EXPECT_FALSE(a.is_same_idl(search));
  // A path without an item list has no parent to share, so it does not even match itself.
  EXPECT_FALSE(root.is_same_idl(root));

  // Playlist nodes stand for their targets; a virtual folder lies in no folder.
  auto* assigned = new pl_item_t();
  // With this flag the node stands for the path stored in it. The other node leaves it unset and
  // so acts as a virtual folder.
  assigned->is_path_assign = 1;
  assigned->path = b;
  auto* folder = new pl_item_t();
  path_t via_node, via_folder;
  via_node.is_pl_item = via_folder.is_pl_item = 1;
  via_node.pl_item = assigned;
  via_folder.pl_item = folder;
  // The node pointers were put into the paths directly, so the references that their destructors
  // will give back are added by hand.
  assigned->ref_count.fetch_add(1);
  folder->ref_count.fetch_add(1);
  EXPECT_TRUE(a.is_same_idl(via_node));
  EXPECT_FALSE(via_node.is_same_idl(c));
  EXPECT_FALSE(a.is_same_idl(via_folder));
  // The pointers are the same: the path hands out the list of the node's target and not a copy, so
  // it is valid only as long as the node is.
  EXPECT_EQ(via_node.get_idl(), assigned->path.idl.get());
  // Gives up the reference from creation. The node lives on until via_node is destroyed at the end
  // of the test.
  assigned->release();
  folder->release();
}

// Blanks and backslashes are trimmed at both ends, but a doubled backslash in the middle leaves an
// empty part, as between "first" and "second". A backslash inside brackets does not split.
TEST(path_texts, components_keep_bracketed_parts_whole) {
  struct {
    const wchar_t* text;
    std::vector<std::wstring> parts;
  } cases[] = {
      {L"", {}},
      {L"C:\\", {L"C:"}},
      {L"C:\\a\\b.txt", {L"C:", L"a", L"b.txt"}},
      {L" \t\\first\\\\second\\ ", {L"first", L"", L"second"}},
      {L"<Everything>\\.mp3\\<C:\\x\\y.mp3>", {L"<Everything>", L".mp3", L"<C:\\x\\y.mp3>"}},
      {L"<Everything>\\q\\<C:\\x>\\inner", {L"<Everything>", L"q", L"<C:\\x>", L"inner"}},
      {L"name \u3000", {L"name \u3000"}},  // a character above 127 ends the trimming
  };
  for (auto& c : cases) EXPECT_EQ(g_t::filesys_t::parse_path(c.text), c.parts) << c.text;
  // Everything before the bracketed path goes, and so do the brackets, which joins the inner path
  // to what follows it. A text without such a part comes back unchanged.
  EXPECT_EQ(g_t::filesys_t::expand_everything_path(L"<Everything>\\q\\<C:\\x\\y>\\z.jpg"), L"C:\\x\\y\\z.jpg");
  EXPECT_EQ(g_t::filesys_t::expand_everything_path(L"C:\\x\\y.jpg"), L"C:\\x\\y.jpg");
}

// The root's name is matched without regard to case and stored in its standard spelling, so
// "<EVERYTHING>\\abc" becomes "<Everything>\\abc". A bracketed file behind the search must exist,
// or no path is made.
TEST(path_texts, everything_texts_make_the_root_and_saved_searches) {
  struct {
    const wchar_t* text;
    bool made;
    int kind;
    const wchar_t* path;
    const wchar_t* disp_name;
    uint32_t attributes;
  } cases[] = {
      {L"<Everything>", true, 1, L"<Everything>", L"<Everything>", 0x20000004},
      {L"<EVERYTHING>\\abc", true, 2, L"<Everything>\\abc", L"abc", 0x20000014},
      {L"<Everything>\\abc\\<C:\\missing>", false, 0, L"", L"", 0},
      {L"C:\\surely\\missing\\file.txt", false, 0, L"", L"", 0},
  };
  for (auto& c : cases) {
    path_t p;
    ASSERT_EQ(g_t::filesys_t::inst()->make_path(p, c.text), c.made) << c.text;
    // A refused text has no result to look at, so the remaining columns of such a case are not
    // used.
    if (!c.made) continue;
    EXPECT_EQ(p.kind, c.kind) << c.text;
    EXPECT_STREQ(p.path.c_str(), c.path);
    EXPECT_STREQ(p.disp_name.c_str(), c.disp_name);
    EXPECT_EQ(p.attributes, c.attributes) << c.text;
    EXPECT_EQ(p.idl.ptr, nullptr);
  }
}

}  // namespace
