// Target "thumb_cache": the thumbnail cache opened on a folder holding a hostile "index" and data file
// "0.dat". An input is the index's byte count (u32), the index, then the data file; a count beyond
// the input makes it all index and leaves no data file. The cache must keep only records whose blocks
// lie inside the data file, are marked and belong to no other record; must leave the data file as it
// was; and must still store and give back a new thumbnail. Runner thread.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "core/base/bytes.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "tests/support/sandbox.h"
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

namespace {

using cache_t = thumb_cache_t;

bytes_t join(const bytes_t& index, const bytes_t& data) {
  bytes_t out;
  append_u32(out, static_cast<uint32_t>(index.size()));
  append_bytes(out, index.data(), index.size());
  append_bytes(out, data.data(), data.size());
  return out;
}

void empty_folder(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((dir + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW((dir + found.cFileName).c_str());
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

class thumb_cache_target_t : public target_t {
 public:
  std::string name() const override { return "thumb_cache"; }
  void open() override {
    box_ = std::make_unique<test::sandbox_t>("fz_thumbs");
    dir_ = box_->dir() + L"thumbs\\";
    ::CreateDirectoryW(dir_.c_str(), nullptr);
  }

  // Caches the program writes: three thumbnails, and the same after the middle one was removed.
  std::vector<seed_t> seeds() override {
    std::vector<seed_t> seeds;
    for (bool removed : {false, true}) {
      empty_folder(dir_);
      {
        cache_t cache(dir_);
        for (int i = 0; i < 3; ++i) {
          bytes_t thumb(700 + 1500 * i, static_cast<uint8_t>(0x40 + i));
          cache.add_thumb((L"C:\\pictures\\" + std::to_wstring(i) + L".png").c_str(), thumb.data(),
                          static_cast<int32_t>(thumb.size()), 0, 1000 + i);
        }
        if (removed) cache.remove_thumb(L"C:\\pictures\\1.png");
      }
      seeds.push_back({removed ? "two_of_three" : "three", join(read_file(dir_ + L"index"), read_file(dir_ + L"0.dat"))});
    }
    empty_folder(dir_);
    return seeds;
  }

  verdict_t run(const bytes_t& input) override {
    empty_folder(dir_);
    uint32_t n = 0;
    if (input.size() >= 4) std::memcpy(&n, input.data(), 4);
    const bool split = input.size() >= 4 && n <= input.size() - 4;
    const bytes_t index = split ? bytes_t(input.begin() + 4, input.begin() + 4 + n) : input;
    const bytes_t data = split ? bytes_t(input.begin() + 4 + n, input.end()) : bytes_t();
    if (!write_file(dir_ + L"index", index) || (split && !write_file(dir_ + L"0.dat", data)))
      throw failure_t("the input files could not be written");
    size_t kept = 0;
    {
      cache_t cache(dir_);
      if (!cache.enabled()) throw failure_t("a writable folder turned caching off");
      kept = cache.entries.size();
      check_records(cache, data);
      if (split && file_exists(dir_ + L"0.dat") && read_file(dir_ + L"0.dat") != data)
        throw failure_t("opening the cache changed the data file");
      // Still usable: a new thumbnail goes in and comes back.
      const bytes_t thumb(3000, 0x5A);
      cache.add_thumb(L"fuzz:new", thumb.data(), static_cast<int32_t>(thumb.size()), 0, 42);
      int32_t size = 0, type = -1;
      void* got = cache.get_thumb(L"fuzz:new", &size, &type, 42);
      const bool same = got && size == static_cast<int32_t>(thumb.size()) && std::memcmp(got, thumb.data(), thumb.size()) == 0;
      std::free(got);
      if (!same) throw failure_t("a new thumbnail did not come back");
    }
    return kept ? verdict_t::accepted : verdict_t::refused;
  }

  void close() override { box_.reset(); }

 private:
  // Every kept record: in data file 0 (the only one there), its blocks marked in the map the input
  // gave and claimed by it alone, and its bytes readable as the data file holds them.
  static void check_records(cache_t& cache, const bytes_t& data) {
    std::set<int64_t> claimed;
    std::set<std::wstring> keys;
    for (const cache_t::entry_t& e : cache.entries) {
      if (e.file_number != 0) throw failure_t("a record of a data file that is not there was kept");
      if (!keys.insert(e.key).second) throw failure_t("a key was kept twice");
      if (e.size <= 0 || e.offset < cache_t::map_size || (e.offset - cache_t::map_size) % cache_t::block_size)
        throw failure_t("a record off the block grid was kept");
      const int64_t first = (e.offset - cache_t::map_size) / cache_t::block_size;
      const int64_t blocks = (static_cast<int64_t>(e.size) + cache_t::block_size - 1) / cache_t::block_size;
      if (first + blocks > cache_t::block_count) throw failure_t("a record past the last block was kept");
      for (int64_t b = first; b < first + blocks; ++b) {
        const bool marked = static_cast<size_t>(b >> 3) < data.size() && ((data[b >> 3] >> (b & 7)) & 1);
        if (!marked) throw failure_t("a record on free blocks was kept");
        if (!claimed.insert(b).second) throw failure_t("two kept records share a block");
      }
      int32_t size = 0, type = 0;
      void* got = cache.get_thumb(e.key, &size, &type, e.time);
      const bool inside = static_cast<uint64_t>(e.offset) + static_cast<uint64_t>(e.size) <= data.size();
      if (inside && (!got || size != e.size || std::memcmp(got, data.data() + e.offset, static_cast<size_t>(size)) != 0)) {
        std::free(got);
        throw failure_t("a kept record did not give the data file's bytes");
      }
      std::free(got);
    }
  }

  std::unique_ptr<test::sandbox_t> box_;
  std::wstring dir_;
};

}  // namespace

std::unique_ptr<target_t> make_thumb_cache_target() { return std::make_unique<thumb_cache_target_t>(); }

}  // namespace g_t::fuzz
