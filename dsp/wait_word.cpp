// The spin-then-sleep wait of a word and its wake-up; any thread.
#include "dsp/wait_word.h"

#include <emmintrin.h>

namespace g_t {

namespace {

int64_t counter_now() {
  LARGE_INTEGER c;
  ::QueryPerformanceCounter(&c);
  return c.QuadPart;
}

double counter_frequency() {
  static const double f = [] {
    LARGE_INTEGER c;
    ::QueryPerformanceFrequency(&c);
    return static_cast<double>(c.QuadPart);
  }();
  return f;
}

}  // namespace

bool spinning_helps() {
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return true;
  return (process & (process - 1)) != 0;
}

void wait_word_t::wake() {
  // Pairs with the sleeper count raised before a sleeper's last look at the value: either this sees the
  // sleeper, or the sleeper sees the new value and does not sleep.
  if (sleepers_.load(std::memory_order_seq_cst) > 0) ::WakeByAddressAll(&value_);
}

uint32_t wait_word_t::wait_change(uint32_t seen, DWORD ms, double spin_seconds) {
  uint32_t v = load();
  if (v != seen) return v;
  if (spin_seconds > 0) {
    const int64_t until = counter_now() + static_cast<int64_t>(spin_seconds * counter_frequency());
    for (int32_t i = 1;; ++i) {
      _mm_pause();
      if ((v = load()) != seen) return v;
      if ((i & 63) == 0 && counter_now() > until) break;
    }
  }
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  v = value_.load(std::memory_order_seq_cst);
  // The system compares the value again before it sleeps, so a change made after the load above either
  // is seen there or wakes this thread.
  if (v == seen) {
    ::WaitOnAddress(&value_, &seen, sizeof seen, ms);
    v = load();
  }
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
  return v;
}

}  // namespace g_t
