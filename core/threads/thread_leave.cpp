// The steps threads run on their own way out. Any thread.
#include "core/threads/thread_leave.h"

#include <atomic>

#include "core/base/trace.h"

namespace g_t {

namespace {

constexpr int step_capacity = 4;
std::atomic<void (*)()> steps[step_capacity];
std::atomic<int> step_count{0};

}  // namespace

void add_thread_leave_step(void (*step)()) {
  const int slot = step_count.fetch_add(1);
  TRACE(slot < step_capacity);
  steps[slot] = step;
}

void leave_thread() {
  const int count = step_count.load();
  for (int i = 0; i < count && i < step_capacity; ++i)
    if (void (*step)() = steps[i].load()) step();
}

}  // namespace g_t
