// The allocation meter: replaces the global operator new and delete of the program it is built into
// (compiled into each hostile-input program, never into a library). Any thread.
#include "tools/fuzz/alloc_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace g_t::fuzz {
namespace {

// Counts the heap bytes the program holds through operator new. The operator new forms below go
// through take and the delete forms through give, which add and subtract the block size _msize
// reports; the sized deletes can therefore ignore their size argument. The counters are atomics
// shared by all threads, and the meter functions only read or restart them.
std::atomic<size_t> current{0}, peak{0}, refused{0};

void* take(size_t size) {
  if (size > allocation_cap) {
    size_t seen = refused.load();
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has recorded one at least as large.
    while (size > seen && !refused.compare_exchange_weak(seen, size)) {
    }
    throw std::bad_alloc();
  }
  // A request for zero bytes must still yield a distinct non-null pointer, hence the one byte.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  size_t now = current.fetch_add(_msize(p)) + _msize(p);
  size_t high = peak.load();
  while (now > high && !peak.compare_exchange_weak(high, now)) {
  }
  return p;
}

void give(void* p) {
  if (!p) return;
  current.fetch_sub(_msize(p));
  std::free(p);
}

}  // namespace

void meter_reset() {
  peak.store(current.load());
  refused.store(0);
}
size_t meter_peak() { return peak.load(); }
size_t meter_current() { return current.load(); }
size_t meter_refused() { return refused.load(); }

}  // namespace g_t::fuzz

void* operator new(size_t size) { return g_t::fuzz::take(size); }
void* operator new[](size_t size) { return g_t::fuzz::take(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return g_t::fuzz::take(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return g_t::fuzz::take(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { g_t::fuzz::give(p); }
void operator delete[](void* p) noexcept { g_t::fuzz::give(p); }
void operator delete(void* p, size_t) noexcept { g_t::fuzz::give(p); }
void operator delete[](void* p, size_t) noexcept { g_t::fuzz::give(p); }
