// The on-disk thumbnail cache on index and data files written here from the documented layout:
// opening with its pruning, block allocation, adding, reading, single and batched removal, and the
// cache turning itself off where its folder cannot be written; stores and hits need not the program-wide
// section.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "tests/support/sandbox.h"
#include "tests/support/section_holder.h"

namespace {

using g_t::thumb_cache_t;
using g_t::test::read_file_bytes;
using g_t::test::write_file_bytes;

constexpr int32_t mib128 = 134217728;

template <class T>
std::string le(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string utf16(const std::wstring& text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2); }

struct record_t {
  std::wstring key;
  int32_t offset;
  int32_t size;
  int32_t file;
  int64_t time = 1;
  int32_t type = 0;
};

// "index": the tag, then 1056-byte records: key (1024 bytes), offset, size, file number, type,
// time, position, padding.
std::string index_bytes(const std::vector<record_t>& records, const std::wstring& tag = L"ver0002") {
  std::string out = utf16(tag);
  int32_t position = 0;
  for (const record_t& r : records) {
    std::string key = utf16(r.key);
    key.resize(1024, '\0');
    out += key + le(r.offset) + le(r.size) + le(r.file) + le(r.type) + le(r.time) + le(position++) + le(int32_t{0});
  }
  return out;
}

// A data file whose block map marks the given runs [first block, count) and whose blocks hold `bytes`
// at the given offsets.
std::string data_file(const std::vector<std::pair<int, int>>& runs,
                      const std::vector<std::pair<int32_t, std::string>>& bytes = {}) {
  std::string out(16384, '\0');
  for (auto [first, count] : runs)
    for (int b = first; b < first + count; ++b) out[b / 8] = static_cast<char>(out[b / 8] | (1 << (b % 8)));
  for (const auto& [offset, text] : bytes) {
    if (out.size() < offset + text.size()) out.resize(offset + text.size(), '\0');
    out.replace(offset, text.size(), text);
  }
  return out;
}

struct index_record_t {
  std::wstring key;
  int32_t offset, size, file, type;
  int64_t time;
  int32_t position;
};

// The records of an "index" file as stored.
std::vector<index_record_t> read_index(const std::string& bytes) {
  std::vector<index_record_t> out;
  for (size_t at = 14; at + 1056 <= bytes.size(); at += 1056) {
    const char* r = bytes.data() + at;
    index_record_t rec;
    rec.key = reinterpret_cast<const wchar_t*>(r);
    std::memcpy(&rec.offset, r + 1024, 4);
    std::memcpy(&rec.size, r + 1028, 4);
    std::memcpy(&rec.file, r + 1032, 4);
    std::memcpy(&rec.type, r + 1036, 4);
    std::memcpy(&rec.time, r + 1040, 8);
    std::memcpy(&rec.position, r + 1048, 4);
    out.push_back(rec);
  }
  return out;
}

class thumb_cache : public ::testing::Test {
 protected:
  void SetUp() override { ::CreateDirectoryW(dir.c_str(), nullptr); }

  std::wstring file(const wchar_t* name) const { return dir + name; }
  bool exists(const wchar_t* name) const { return ::GetFileAttributesW(file(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::string index() const { return read_file_bytes(file(L"index")); }
  // The thumbnail stored under `key` for `time`, or "-" when there is none.
  static std::string get(thumb_cache_t& cache, const wchar_t* key, int64_t time = 1) {
    int32_t size = 0, type = -1;
    void* bytes = cache.get_thumb(key, &size, &type, time);
    if (!bytes) return "-";
    std::string out(static_cast<const char*>(bytes), size);
    std::free(bytes);
    return out;
  }

  g_t::test::sandbox_t box{"thumbs"};
  std::wstring dir = g_t::without_long_prefix(box.dir()) + L"thumbs\\";
};

TEST_F(thumb_cache, a_foreign_or_short_index_empties_the_folder_and_leaves_only_the_tag) {
  // A foreign tag before a record, a file shorter than the tag, an empty file.
  const std::string cases[] = {index_bytes({}, L"ver0001") + std::string(1056, 'x'), utf16(L"ver00"), ""};
  for (const std::string& bad : cases) {
    write_file_bytes(file(L"index"), bad);
    write_file_bytes(file(L"0.dat"), data_file({{0, 1}}));
    write_file_bytes(file(L"notes.txt"), "x");
    { thumb_cache_t cache(dir); }
    EXPECT_EQ(index(), utf16(L"ver0002")) << bad.size();
    EXPECT_FALSE(exists(L"0.dat"));
    EXPECT_FALSE(exists(L"notes.txt"));
  }
}

TEST_F(thumb_cache, a_trailing_partial_record_is_gone_after_the_next_start) {
  write_file_bytes(file(L"index"), index_bytes({{L"a", 16384, 3, 0}}) + std::string(500, 'x'));
  write_file_bytes(file(L"0.dat"), data_file({{0, 1}}, {{16384, "abc"}}));
  thumb_cache_t cache(dir);
  EXPECT_EQ(get(cache, L"a"), "abc");
  EXPECT_EQ(index().size(), 14u + 1056u);
}

TEST_F(thumb_cache, of_two_records_with_the_same_key_the_first_stays) {
  write_file_bytes(file(L"index"), index_bytes({{L"k", 16384, 5, 0}, {L"k", 17408, 6, 0}}));
  write_file_bytes(file(L"0.dat"), data_file({{0, 2}}, {{16384, "first"}, {17408, "second"}}));
  thumb_cache_t cache(dir);
  EXPECT_EQ(get(cache, L"k"), "first");
  std::vector<index_record_t> kept = read_index(index());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].offset, 16384);
}

TEST_F(thumb_cache, the_same_key_and_time_writes_nothing_and_another_time_replaces_the_thumbnail) {
  thumb_cache_t cache(dir);
  cache.add_thumb(L"item", "old", 3, 0, 10);
  std::string index_before = index(), data_before = read_file_bytes(file(L"0.dat"));
  cache.add_thumb(L"item", "new", 3, 0, 10);
  EXPECT_EQ(index(), index_before);
  EXPECT_EQ(read_file_bytes(file(L"0.dat")), data_before);
  EXPECT_EQ(get(cache, L"item", 10), "old");

  cache.add_thumb(L"item", "newer", 5, 0, 11);
  EXPECT_EQ(get(cache, L"item", 11), "newer");
  EXPECT_EQ(get(cache, L"item", 10), "-");  // a thumbnail is valid only for its own time
  std::vector<index_record_t> records = read_index(index());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].time, 11);
  // The old blocks were given back, so the new thumbnail took block 0 again.
  EXPECT_EQ(records[0].offset, 16384);
  EXPECT_EQ(read_file_bytes(file(L"0.dat"))[0], '\x01');
}

TEST_F(thumb_cache, a_store_and_a_hit_complete_while_another_thread_holds_the_program_wide_section) {
  thumb_cache_t cache(dir);
  g_t::test::section_holder_t holder;
  cache.add_thumb(L"held", "bytes", 5, 0, 1);
  EXPECT_TRUE(holder.holding()) << "the store waited for the section";
  EXPECT_EQ(get(cache, L"held"), "bytes");
  EXPECT_TRUE(holder.holding()) << "the hit waited for the section";
}

TEST_F(thumb_cache, thumbnails_take_whole_blocks_from_offset_16384_on) {
  thumb_cache_t cache(dir);
  cache.add_thumb(L"a", std::string(1024, 'a').data(), 1024, 0, 1);
  cache.add_thumb(L"b", std::string(1025, 'b').data(), 1025, 0, 1);
  cache.add_thumb(L"c", "c", 1, 1, 7);
  std::vector<index_record_t> records = read_index(index());
  ASSERT_EQ(records.size(), 3u);
  const struct {
    const wchar_t* key;
    int32_t offset, size, type;
    int64_t time;
  } expected[] = {{L"a", 16384, 1024, 0, 1}, {L"b", 17408, 1025, 0, 1}, {L"c", 19456, 1, 1, 7}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].key, expected[i].key);
    EXPECT_EQ(records[i].offset, expected[i].offset) << i;
    EXPECT_EQ(records[i].size, expected[i].size) << i;
    EXPECT_EQ(records[i].file, 0) << i;
    EXPECT_EQ(records[i].type, expected[i].type) << i;
    EXPECT_EQ(records[i].time, expected[i].time) << i;
    EXPECT_EQ(records[i].position, i);
  }
  std::string data = read_file_bytes(file(L"0.dat"));
  EXPECT_EQ(data[0], '\x0F');  // four blocks, least significant bit first
  EXPECT_EQ(data.size(), 19456u + 1u);  // the unused tail of the last block is not written
  EXPECT_EQ(get(cache, L"b"), std::string(1025, 'b'));
}

TEST_F(thumb_cache, a_full_data_file_sends_the_next_thumbnail_to_a_new_file) {
  write_file_bytes(file(L"index"), index_bytes({{L"big", 16384, mib128, 0}}));
  write_file_bytes(file(L"0.dat"), data_file({{0, 131072}}));
  thumb_cache_t cache(dir);
  cache.add_thumb(L"small", "s", 1, 0, 1);
  std::vector<index_record_t> records = read_index(index());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].file, 1);
  EXPECT_EQ(records[1].offset, 16384);
  EXPECT_EQ(get(cache, L"small"), "s");
}

TEST_F(thumb_cache, an_emptied_data_file_is_deleted_and_its_number_comes_back) {
  for (bool batched : {false, true}) {
    write_file_bytes(file(L"index"), index_bytes({{L"zero", 16384, mib128, 0}, {L"one", 16384, mib128, 1}}));
    write_file_bytes(file(L"0.dat"), data_file({{0, 131072}}));
    write_file_bytes(file(L"1.dat"), data_file({{0, 131072}}));
    thumb_cache_t cache(dir);
    if (batched) {
      cache.remove_thumb_no_write(L"zero");
      EXPECT_TRUE(exists(L"0.dat"));  // nothing is written before the batch ends
      EXPECT_EQ(read_index(index()).size(), 2u);
      cache.remove_thumb_write();
    } else {
      cache.remove_thumb(L"zero");
    }
    EXPECT_FALSE(exists(L"0.dat")) << batched;
    std::vector<index_record_t> records = read_index(index());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].key, L"one");
    EXPECT_EQ(records[0].position, 0);
    // 1.dat is full, so a new file is needed: number 0 is free again.
    cache.add_thumb(L"new", "n", 1, 0, 1);
    records = read_index(index());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].file, 0) << batched;
    EXPECT_TRUE(exists(L"0.dat"));
    EXPECT_EQ(get(cache, L"new"), "n");
  }
}

TEST(thumb_cache_blocks, one_data_file_holds_at_most_128_mib) {
  const struct {
    int32_t size;
    int32_t offset;
  } cases[] = {{mib128, 16384}, {mib128 + 1, -1}, {0, -1}, {1, 16384}};
  for (auto& c : cases) {
    thumb_cache_t::file_t file;  // not backed by a file: the map write goes nowhere
    EXPECT_EQ(file.alloc_blocks(c.size), c.offset) << c.size;
    if (c.size == mib128) {
      EXPECT_EQ(file.alloc_blocks(1), -1);  // the whole file is taken
    }
  }
}

TEST_F(thumb_cache, oversized_thumbnails_and_long_keys_are_not_stored) {
  thumb_cache_t cache(dir);
  const std::wstring long_key(512, L'k'), longest_key(511, L'k');
  cache.add_thumb(long_key.c_str(), "x", 1, 0, 1);
  cache.add_thumb(L"empty", "", 0, 0, 1);
  cache.add_thumb(L"huge", "x", mib128 + 1, 0, 1);  // refused before a byte is read
  EXPECT_EQ(index().size(), 14u);
  EXPECT_FALSE(exists(L"0.dat"));
  cache.add_thumb(longest_key.c_str(), "x", 1, 0, 1);
  EXPECT_EQ(get(cache, longest_key.c_str()), "x");
}

TEST_F(thumb_cache, a_key_without_its_nul_is_cut_to_511_units) {
  write_file_bytes(file(L"index"), index_bytes({{std::wstring(512, L'k'), 16384, 2, 0}}));
  write_file_bytes(file(L"0.dat"), data_file({{0, 1}}, {{16384, "ok"}}));
  thumb_cache_t cache(dir);
  EXPECT_EQ(get(cache, std::wstring(511, L'k').c_str()), "ok");
  EXPECT_EQ(read_index(index())[0].key, std::wstring(511, L'k'));
}

TEST_F(thumb_cache, records_whose_data_cannot_be_trusted_are_dropped_at_the_start) {
  // Each index holds a sound record "good" at block 0 and one bad record; 0.dat marks blocks 0 to 3.
  const struct {
    const char* what;
    record_t bad;
  } cases[] = {
      {"size 0", {L"bad", 17408, 0, 0}},
      {"negative size", {L"bad", 17408, -5, 0}},
      {"size over 128 MiB", {L"bad", 17408, mib128 + 1, 0}},
      {"offset inside the block map", {L"bad", 1024, 10, 0}},
      {"offset off a block boundary", {L"bad", 17409, 10, 0}},
      {"blocks past the end of the file", {L"bad", 16384 + 131071 * 1024, 2048, 0}},
      {"negative file number", {L"bad", 17408, 10, -2}},
      {"data file missing", {L"bad", 17408, 10, 7}},
      {"blocks not marked", {L"bad", 16384 + 8 * 1024, 10, 0}},
      {"blocks of another record", {L"bad", 16384, 10, 0}},
  };
  for (auto& c : cases) {
    write_file_bytes(file(L"index"), index_bytes({{L"good", 16384, 1024, 0}, c.bad}));
    write_file_bytes(file(L"0.dat"), data_file({{0, 4}}, {{16384, std::string(1024, 'g')}}));
    thumb_cache_t cache(dir);
    EXPECT_EQ(get(cache, L"bad"), "-") << c.what;
    EXPECT_EQ(get(cache, L"good"), std::string(1024, 'g')) << c.what;
    EXPECT_EQ(read_index(index()).size(), 1u) << c.what;
    // A new thumbnail never lands on the kept one.
    cache.add_thumb(L"new", "n", 1, 0, 1);
    EXPECT_EQ(get(cache, L"good"), std::string(1024, 'g')) << c.what;
  }
}

TEST_F(thumb_cache, a_file_where_the_folder_belongs_turns_caching_off) {
  ::RemoveDirectoryW(dir.c_str());
  write_file_bytes(dir.substr(0, dir.size() - 1), "not a folder");
  thumb_cache_t cache(dir);
  EXPECT_FALSE(cache.enabled());
  cache.add_thumb(L"item", "x", 1, 0, 1);
  EXPECT_EQ(get(cache, L"item"), "-");
  cache.remove_thumb(L"item");
  cache.reset();
  EXPECT_FALSE(cache.enabled());
}

TEST_F(thumb_cache, a_data_file_that_cannot_be_made_even_after_a_reset_turns_caching_off) {
  thumb_cache_t cache(dir);
  // A folder where data file 0 belongs: like a full disk, no data file can be made.
  ASSERT_TRUE(::CreateDirectoryW(file(L"0.dat").c_str(), nullptr));
  cache.add_thumb(L"item", "x", 1, 0, 1);
  EXPECT_FALSE(cache.enabled());
  EXPECT_EQ(get(cache, L"item"), "-");
  cache.add_thumb(L"item", "x", 1, 0, 1);
  EXPECT_FALSE(cache.enabled());
}

}  // namespace
