// The parallel merge sort: the calling thread splits and waits, pool threads sort chunks and merge runs.
#include "core/threads/sort.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "core/base/cs.h"
#include "core/threads/natural_compare.h"
#include "core/threads/thread_pool.h"
#include "core/base/trace.h"

namespace g_t {
namespace {

constexpr int chunk_count = 8;

sort_t::path_access_t path_access = {};

template <class T>
T& key_of(void* item, int offset) {
  return *reinterpret_cast<T*>(static_cast<char*>(item) + offset);
}

void* path_of(void* item, int offset) { return static_cast<char*>(item) + offset; }

const wchar_t* path_string(void* item, int offset, int mode) {
  void* path = path_of(item, offset);
  return mode == sort_t::mode_path_name ? path_access.display_name(path) : path_access.path_text(path);
}

bool is_known_mode(int mode) {
  switch (mode) {
    case sort_t::mode_int64_ascending:
    case sort_t::mode_int64_descending:
    case sort_t::mode_text_ascending:
    case sort_t::mode_text_descending:
    case sort_t::mode_name_ascending:
    case sort_t::mode_name_descending:
    case sort_t::mode_path_name:
    case sort_t::mode_path_text:
      return true;
  }
  return false;
}

// "a strictly precedes b" for each mode.
struct int64_ascending_t {
  int offset;
  bool operator()(void* a, void* b) const { return key_of<int64_t>(a, offset) < key_of<int64_t>(b, offset); }
};
struct int64_descending_t {
  int offset;
  bool operator()(void* a, void* b) const { return key_of<int64_t>(a, offset) > key_of<int64_t>(b, offset); }
};
struct text_ascending_t {
  int offset;
  bool operator()(void* a, void* b) const {
    return ::_wcsicmp(key_of<const wchar_t*>(a, offset), key_of<const wchar_t*>(b, offset)) < 0;
  }
};
struct text_descending_t {
  int offset;
  bool operator()(void* a, void* b) const {
    return ::_wcsicmp(key_of<const wchar_t*>(a, offset), key_of<const wchar_t*>(b, offset)) > 0;
  }
};
struct name_ascending_t {
  int offset;
  bool operator()(void* a, void* b) const {
    return natural_compare(key_of<const wchar_t*>(a, offset), key_of<const wchar_t*>(b, offset)) < 0;
  }
};
struct name_descending_t {
  int offset;
  bool operator()(void* a, void* b) const {
    return natural_compare(key_of<const wchar_t*>(a, offset), key_of<const wchar_t*>(b, offset)) > 0;
  }
};
struct path_order_t {
  int offset, mode, prefix;
  bool operator()(void* a, void* b) const {
    bool fa = path_access.is_folder(path_of(a, offset)), fb = path_access.is_folder(path_of(b, offset));
    if (fa != fb) return fa;
    return natural_compare(path_string(a, offset, mode) + prefix, path_string(b, offset, mode) + prefix) < 0;
  }
};

// Merge sort of one task's range over the two arrays, which alternate by depth: depth 0 writes into
// `items`, and a merge at depth d reads the runs that depth d + 1 left in the array of depth d - 1.
template <class Less>
struct merger_t {
  void** items;
  void** temp;
  Less less;

  void** at(int depth) const { return (depth & 1) ? temp : items; }

  // On equal keys the right run's item comes first.
  static void merge(void** from, void** to, int lo, int mid, int hi, const Less& less) {
    int i = lo, j = mid;
    for (int k = lo; k < hi; ++k) {
      if (i < mid && (j >= hi || less(from[i], from[j])))
        to[k] = from[i++];
      else
        to[k] = from[j++];
    }
  }

  // Earliest minimum first; the result is written to both arrays.
  void selection_sort(int lo, int hi, int depth) {
    void** src = at(depth);
    void** other = at(depth + 1);
    for (int i = lo; i < hi; ++i) {
      int m = i;
      for (int j = i + 1; j < hi; ++j)
        if (less(src[j], src[m])) m = j;
      std::swap(src[i], src[m]);
      other[i] = src[i];
    }
  }

  void sort_half(int lo, int hi, int depth) {
    int n = hi - lo;
    if (n >= 6)
      sort_range(lo, hi, depth);
    else if (n >= 2)
      selection_sort(lo, hi, depth);
  }

  void sort_range(int lo, int hi, int depth) {
    int mid = lo + (hi - lo) / 2;
    sort_half(lo, mid, depth + 1);
    sort_half(mid, hi, depth + 1);
    merge(at(depth - 1), at(depth), lo, mid, hi, less);
  }

  void run(const sort_t::task_t& t) {
    if (t.kind == 0)
      sort_range(t.begin, t.end, 0);
    else
      merge(temp, items, t.begin, t.mid, t.end, less);
  }
};

template <class Less>
void run_task(const sort_t::task_t& t, Less less) {
  merger_t<Less>{t.items, t.temp, less}.run(t);
}

struct priority_scope_t {
  HANDLE thread = ::GetCurrentThread();
  int saved = ::GetThreadPriority(thread);
  priority_scope_t() { ::SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST); }
  ~priority_scope_t() { ::SetThreadPriority(thread, saved); }
};

// Chunk and run boundaries: k eighths of count, in 64-bit so that large counts do not overflow.
int eighths(int count, int k) { return static_cast<int>(static_cast<int64_t>(count) * k / chunk_count); }

}  // namespace

void sort_t::set_path_access(const path_access_t& access) { path_access = access; }

sort_t& sort_t::inst() {
  static sort_t s;
  return s;
}

sort_t::sort_t() {
  TRACE_ENTER();
  for (task_t& t : tasks) {
    t.owner = this;
    TRACE( t.finish_event.reset( ::CreateEvent( nullptr, FALSE, FALSE, nullptr ) ) );
  }
}

void sort_t::task_proc(void* p) {
  auto& t = *static_cast<task_t*>(p);
  if (t.kind == 0 || t.kind == 1) {
    priority_scope_t priority;
    switch (t.mode) {
      case mode_int64_ascending: run_task(t, int64_ascending_t{t.offset}); break;
      case mode_int64_descending: run_task(t, int64_descending_t{t.offset}); break;
      case mode_text_ascending: run_task(t, text_ascending_t{t.offset}); break;
      case mode_text_descending: run_task(t, text_descending_t{t.offset}); break;
      case mode_name_ascending: run_task(t, name_ascending_t{t.offset}); break;
      case mode_name_descending: run_task(t, name_descending_t{t.offset}); break;
      default: run_task(t, path_order_t{t.offset, t.mode, t.prefix}); break;
    }
    std::copy(t.items + t.begin, t.items + t.end, t.temp + t.begin);
  }
  ::SetEvent(t.finish_event.get());
}

void sort_t::wait(int n) {
  HANDLE events[chunk_count];
  for (int i = 0; i < n; ++i) events[i] = tasks[i].finish_event.get();
  wait_all(events, n);
}

void sort_t::sort(void** items, int count, int offset, int mode) {
  TRACE_ENTER();
  if (count < 2 || !is_known_mode(mode)) return;
  const bool by_path = mode == mode_path_name || mode == mode_path_text;
  if (by_path) {
    TRACE(path_access.is_folder && path_access.display_name && path_access.path_text);
    for (int i = 0; i < count; ++i) path_access.is_folder(path_of(items[i], offset));
  }

  lock_t guard(cs_t::inst());
  LARGE_INTEGER start, stop, frequency;
  ::QueryPerformanceCounter(&start);

  int prefix = 0;
  if (by_path) {
    common_prefix_t common(path_string(items[0], offset, mode));
    bool first_is_folder = path_access.is_folder(path_of(items[0], offset));
    bool same_kind = true;
    for (int i = 1; i < count; ++i) {
      common.add(path_string(items[i], offset, mode));
      same_kind = same_kind && path_access.is_folder(path_of(items[i], offset)) == first_is_folder;
    }
    // Equal names alone do not leave the order as it is: folders still go first.
    if (common.all_equal() && same_kind) return;
    prefix = common.length();
  }

  if (temp.size() < static_cast<size_t>(count)) temp.resize(count);
  std::copy(items, items + count, temp.data());

  auto start_task = [&](int i, int kind, int begin, int mid, int end) {
    task_t& t = tasks[i];
    t.kind = kind;
    t.items = items;
    t.temp = temp.data();
    t.begin = begin;
    t.mid = mid;
    t.end = end;
    t.mode = mode;
    t.offset = offset;
    t.prefix = prefix;
    thread_pool_t::inst().run(task_proc, &t)->release();
  };

  for (int k = 0; k < chunk_count; ++k)
    start_task(k, 0, eighths(count, k), 0, std::min(eighths(count, k + 1), count));
  wait(chunk_count);

  for (int merges = chunk_count / 2; merges >= 1; merges /= 2) {
    int span = chunk_count / merges;
    for (int i = 0; i < merges; ++i)
      start_task(i, 1, eighths(count, i * span), eighths(count, (2 * i + 1) * span / 2),
                 std::min(count, eighths(count, (i + 1) * span)));
    wait(merges);
  }

  ::QueryPerformanceCounter(&stop);
  ::QueryPerformanceFrequency(&frequency);
  wchar_t text[32];
  swprintf(text, 32, L"%d\n", static_cast<int>((stop.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart));
  ::OutputDebugStringW(text);
}

}  // namespace g_t
