// The advise side of a reference clock whose time comes from elsewhere: records of AdviseTime, and a thread
// that signals each record's event once the time source has reached its time. The callers' threads add and
// cancel records; the advise thread (started on the first advise) reads the time and fires them.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/handles.h"

namespace g_t {

class advise_clock_t {
 public:
  // `now` gives the clock's time in 100 ns units; the advise thread calls it under the advise lock.
  explicit advise_clock_t(std::function<int64_t()> now);
  // Stops the advise thread (waking it) and waits for it.
  ~advise_clock_t();
  advise_clock_t(const advise_clock_t&) = delete;
  advise_clock_t& operator=(const advise_clock_t&) = delete;

  // Signals `event` once the time reaches base + stream; returns the record's cookie.
  int32_t advise(int64_t base, int64_t stream, HANDLE event);
  // Frees every record of `cookie`; its event is then never signalled.
  void unadvise(int32_t cookie);

 private:
  struct record_t {
    int32_t state = 0;  // 0 free, 1 waiting, 2 fired
    int64_t time = 0;
    int32_t cookie = 0;
    HANDLE event = nullptr;
  };
  static constexpr int32_t free_record = 0, waiting_record = 1, fired_record = 2;

  static DWORD WINAPI thread_main(void* self);
  void run();

  std::function<int64_t()> now_;
  handle_t thread_;
  handle_t wake_;  // auto-reset
  std::atomic<bool> running_{false};
  CRITICAL_SECTION cs_;
  int32_t cookie_counter_ = 0;
  std::vector<record_t> records_;
};

}  // namespace g_t
