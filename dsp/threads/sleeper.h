// A thread of the process that sleeps until another one wakes it, through the system's alert of one
// thread: no kernel object and no lock shared with other threads, so that a thread that ends at any point
// (even terminated by another) leaves nothing behind that could hold up the others. Any thread.
#pragma once
#include <emmintrin.h>
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace g_t {

// True when the process may run on more than one processor. On a single one a spinning thread only
// keeps the thread it waits for from running, so waits then sleep at once.
bool spinning_helps();

// Spins until ready() holds or `seconds` passed; returns ready().
template <class ready_t>
bool spin_until(ready_t ready, double seconds);

class sleeper_t {
 public:
  // The thread that sleeps from now on: the calling one.
  void bind_to_this_thread() { thread_id_ = ::GetCurrentThreadId(); }

  // On the bound thread: sleeps until woken or until `ms` passed, unless ready() holds. A sleep may also
  // end early for no reason, so callers check their condition again.
  template <class ready_t>
  void sleep(DWORD ms, ready_t ready) {
    // Pairs with wake(): either the waker sees the flag, or this sees the condition the waker set.
    asleep_.store(true, std::memory_order_seq_cst);
    if (!ready()) sleep_until_woken(ms);
    asleep_.store(false, std::memory_order_relaxed);
  }

  // On another thread, after it made the sleeper's condition true: wakes it if it may be asleep.
  void wake() {
    if (asleep_.load(std::memory_order_seq_cst)) wake_thread(thread_id_);
  }

 private:
  void sleep_until_woken(DWORD ms);
  static void wake_thread(DWORD thread_id);

  std::atomic<bool> asleep_{false};
  DWORD thread_id_ = 0;
};

int64_t counter_now();
double counter_frequency();

// How long one waiter spins before it sleeps, from how long its recent waits took: up to twice the
// typical wait while that stays under `limit`, and not at all once waits are longer (an idle worker between
// the blocks of a real-time stream, or a machine so busy that the thread waited for is not running).
class spin_budget_t {
 public:
  explicit spin_budget_t(double limit) : limit_(limit), typical_(limit / 2) {}

  // Waits until ready() holds: spins within the budget, then calls sleep() until ready() holds or sleep()
  // returns true (the wait is given up).
  template <class ready_t, class sleep_t>
  void wait(ready_t ready, sleep_t sleep) {
    if (ready()) return;
    const int64_t start = counter_now();
    const double budget = typical_ < limit_ ? 2 * typical_ : 0;
    if (!spin_until(ready, budget < limit_ ? budget : limit_))
      while (!ready() && !sleep()) {
      }
    const double waited = static_cast<double>(counter_now() - start) / counter_frequency();
    typical_ = 0.75 * typical_ + 0.25 * (waited < 4 * limit_ ? waited : 4 * limit_);
  }

 private:
  double limit_, typical_;
};

template <class ready_t>
bool spin_until(ready_t ready, double seconds) {
  if (seconds <= 0) return ready();
  const int64_t until = counter_now() + static_cast<int64_t>(seconds * counter_frequency());
  for (int32_t i = 1;; ++i) {
    if (ready()) return true;
    _mm_pause();
    if ((i & 63) == 0 && counter_now() > until) return ready();
  }
}

}  // namespace g_t
