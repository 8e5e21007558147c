// The process-wide parallel merge sort of item pointers by number, text without regard to case or natural name order; any thread,
// one sort at a time in the process, the chunks and merges on pool threads.
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/handles.h"

namespace g_t {

struct sort_t {
  enum mode_t {
    mode_int64_ascending = 0,   // key: int64_t
    mode_int64_descending = 1,
    mode_text_ascending = 2,    // key: const wchar_t* to a NUL-terminated text, compared without regard to case
    mode_text_descending = 3,
    mode_name_ascending = 4,    // key: const wchar_t* to a NUL-terminated name
    mode_name_descending = 5,
    mode_path_name = 10,        // key: a path; folders first, then its display name ascending
    mode_path_text = 11,        // key: a path; folders first, then its path text ascending
  };

  // How modes 10 and 11 read the path stored in an item. The file system, which owns paths,
  // installs these; `is_folder` may resolve a pending shortcut, so the sort calls it once per item
  // on the calling thread before the pool threads see the keys.
  struct path_access_t {
    bool (*is_folder)(void* path);
    const wchar_t* (*display_name)(void* path);
    const wchar_t* (*path_text)(void* path);
  };
  static void set_path_access(const path_access_t& access);

  struct task_t {
    int kind = 0;  // 0 sort a chunk, 1 merge two neighbouring runs
    void** items = nullptr;
    void** temp = nullptr;
    int begin = 0, end = 0, mid = 0;
    int mode = 0;
    int offset = 0;
    sort_t* owner = nullptr;
    handle_t finish_event;  // auto-reset
    int prefix = 0;         // characters of each compared name to skip (modes 10 and 11)
  };

  static sort_t& inst();
  sort_t();
  sort_t(const sort_t&) = delete;
  sort_t& operator=(const sort_t&) = delete;

  // Sorts `count` item pointers in place by the key at byte `offset` of each item. Not stable: of two
  // items with equal keys in neighbouring runs, the right one comes first. Unknown modes change nothing.
  void sort(void** items, int count, int offset, int mode);
  // Waits until the first n task records have finished.
  void wait(int n);

  static void task_proc(void* task);

  task_t tasks[8];
  std::vector<void*> temp;
};

}  // namespace g_t
