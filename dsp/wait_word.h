// A 32-bit word that threads of one process wait on until it changes: a short spin, then a sleep on the
// word's address, woken by the thread that changes it. Any thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace g_t {

// True when the process may run on more than one processor. On a single one a spinning thread only
// keeps the thread it waits for from running, so waits then sleep at once.
bool spinning_helps();

class wait_word_t {
 public:
  uint32_t load() const { return value_.load(std::memory_order_acquire); }
  // Sets the value; no one is woken (for a word nobody waits on at the time).
  void store(uint32_t v) { value_.store(v, std::memory_order_release); }
  // Adds `delta` and returns the new value. Everything written before is visible to a thread that sees
  // the new value (or a later one).
  uint32_t add(uint32_t delta) { return value_.fetch_add(delta, std::memory_order_seq_cst) + delta; }
  // Wakes every thread asleep on the word.
  void wake();

  // Returns the value once it differs from `seen`, or `seen` when `ms` passed first. Spins for up to
  // `spin_seconds` before it sleeps.
  uint32_t wait_change(uint32_t seen, DWORD ms, double spin_seconds);

 private:
  std::atomic<uint32_t> value_{0};
  std::atomic<int32_t> sleepers_{0};
};

}  // namespace g_t
