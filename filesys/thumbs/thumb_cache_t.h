// The on-disk cache of encoded thumbnails: the folder "thumbs" of the per-user folder with "index"
// and the data files "%d.dat". Loader threads and the UI thread; every public operation holds the
// cache's own lock for its whole duration, file reads and writes included. It is not the program-wide
// section: a slow disk would hold every window, and nothing in here needs the section's data.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "core/base/own_section.h"

namespace g_t {

class thumb_cache_t {
  // First, so that it is built before `lock` points at it.
  section_t own_lock;

 public:
  static constexpr int32_t max_thumb_size = 128 * 1024 * 1024;  // what one data file holds
  static constexpr int32_t block_size = 1024;
  static constexpr int32_t block_count = max_thumb_size / block_size;
  static constexpr int32_t map_size = block_count / 8;  // the block map in front of the blocks
  static constexpr int key_units = 512;                 // of a key, NUL included
  static constexpr int32_t tag_offset = 14;             // where the records start in "index"

  // One record of "index"; in memory it has exactly the file's layout.
  struct entry_t {
    wchar_t key[key_units];  // NUL-terminated
    int32_t offset;          // of the bytes in their data file
    int32_t size;
    int32_t file_number;     // -1 ends the list in the file
    int32_t type;            // 0 for every thumbnail the program writes
    int64_t time;            // the item's last-write FILETIME when it was made
    int32_t position;        // the record's own position in the index
    int32_t padding;
  };

  // One open data file.
  struct file_t {
    // Opens (OPEN_EXISTING, reading its block map) or creates the file; null when it cannot be opened.
    static std::unique_ptr<file_t> create(int32_t number, const std::wstring& name, DWORD disposition);
    // Marks the first run of free blocks that holds `size` bytes and writes the block map; the offset
    // of the run, or -1 when there is none (a size of 0 never fits).
    int32_t alloc_blocks(int32_t size);
    // Clears the blocks of a thumbnail in memory only (the map becomes dirty).
    void free_blocks(int32_t offset, int32_t size);
    // Whether every block of a thumbnail is marked.
    bool blocks_marked(int32_t offset, int32_t size) const;
    bool is_empty() const;
    void write_map();

    int32_t number = 0;
    uint8_t block_map[map_size] = {};
    file_handle_t handle;
    bool dirty = false;
    std::wstring name;
  };

  // The program's cache in the per-user folder, opened on first use.
  static thumb_cache_t* inst();
  // A cache in `dir` (ending with a backslash): the folder is created when missing, "index" opened
  // or started anew, and the records whose data cannot be trusted dropped from it. When the folder
  // cannot hold an index, caching stays off for the cache's life.
  explicit thumb_cache_t(std::wstring dir);
  // Closes the files; nothing is written.
  ~thumb_cache_t();
  thumb_cache_t(const thumb_cache_t&) = delete;
  thumb_cache_t& operator=(const thumb_cache_t&) = delete;

  // Stores `size` bytes under `key` for the last-write time `time`; nothing for an empty thumbnail, one
  // over 128 MiB, a key of 512 units or more, or when the key is stored for this very time.
  void add_thumb(const wchar_t* key, const void* data, int32_t size, int32_t type, int64_t time);
  // The bytes stored under `key` for `time`, in a block the caller frees with free(); null when none.
  void* get_thumb(const wchar_t* key, int32_t* size, int32_t* type, int64_t time);
  // Removes a record and updates the disk at once.
  void remove_thumb(const wchar_t* key);
  // Removes a record in memory only; a batch of these ends with one remove_thumb_write.
  void remove_thumb_no_write(const wchar_t* key);
  void remove_thumb_write();
  // Empties the cache and starts a new index.
  void reset();

  // Callers hold `lock`.
  entry_t* find_entry(const wchar_t* key);
  file_t* find_file(int32_t number);
  file_t* find_free_file(int32_t size, int32_t* offset);
  void write_index();
  // False once caching was turned off: no index could be made, or no data file even after a reset.
  bool enabled() const { return !off; }

  CRITICAL_SECTION* lock;  // the cache's own section (index, block maps and data files)
  std::vector<std::unique_ptr<file_t>> files;  // in the order they were opened or created
  std::vector<entry_t> entries;                // in index order
  std::map<std::wstring, int32_t> key_map;     // key -> position in `entries`
  std::wstring thumb_dir_path;
  file_handle_t index;

 private:
  void open();
  // Deletes every file of the folder and creates an index holding the tag; false when it cannot.
  bool start_index(bool delete_files);
  // Reads the records after the tag, keeping those whose data can be trusted.
  void read_records();
  void push_back_entry(const entry_t& entry);
  // Erases a record from memory (positions renumbered) and gives its file, when that is open.
  file_t* erase_entry(const wchar_t* key, bool write_map);
  void delete_file(size_t at);
  void turn_off();

  bool off = false;
};

}  // namespace g_t
