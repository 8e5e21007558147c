// Advise records and the advise thread; callers' threads and the advise thread.
#include "playback/player/wasapi/advise_clock.h"

#include <algorithm>

#include "core/base/cs.h"
#include "core/base/trace.h"

namespace g_t {

namespace {

constexpr int64_t one_second = 10000000;
constexpr int64_t half_wait_from = 200000;  // 20 ms: nearer times are polled every 10 ms
constexpr DWORD poll_ms = 10;
constexpr DWORD longest_sleep_ms = 200;
constexpr DWORD shortest_sleep_ms = 2;
constexpr DWORD stop_wait_ms = 5000;

}  // namespace

advise_clock_t::advise_clock_t(std::function<int64_t()> now) : now_(std::move(now)) {
  ::InitializeCriticalSection(&cs_);
}

advise_clock_t::~advise_clock_t() {
  if (thread_) {
    // Cleared before the event is set, so that the woken thread sees it and leaves its loop.
    running_ = false;
    ::SetEvent(wake_.get());
    ::WaitForSingleObject(thread_.get(), stop_wait_ms);
  }
  ::DeleteCriticalSection(&cs_);
}

// The lock also covers the thread's creation, so simultaneous first calls start only one. Setting
// the event at the end makes the thread look again, as the new time may be earlier than the one it
// sleeps towards.
int32_t advise_clock_t::advise(int64_t base, int64_t stream, HANDLE event) {
  TRACE_ENTER();
  lock_t held(&cs_);
  if (!thread_) {
    wake_.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    TRACE(wake_.valid());
    running_ = true;
    thread_.reset(::CreateThread(nullptr, 0, thread_main, this, 0, nullptr));
    TRACE(thread_.valid());
  }
  auto it = std::find_if(records_.begin(), records_.end(), [](const record_t& r) { return r.state == free_record; });
  if (it == records_.end()) it = records_.insert(records_.end(), record_t{});
  it->time = base + stream;
  it->state = waiting_record;
  // A reused slot gets a new number, so the previous holder's cookie no longer cancels it. The
  // first cookie is 1.
  it->cookie = ++cookie_counter_;
  it->event = event;
  ::SetEvent(wake_.get());
  return it->cookie;
}

void advise_clock_t::unadvise(int32_t cookie) {
  lock_t held(&cs_);
  for (record_t& r : records_)
    if (r.cookie == cookie) r.state = free_record;
}

DWORD WINAPI advise_clock_t::thread_main(void* self) {
  static_cast<advise_clock_t*>(self)->run();
  return 0;
}

void advise_clock_t::run() {
  while (running_) {
    bool waiting = false;
    int64_t now = 0, earliest = 0;
    {
      // Held only for the scan; sleeping under it would block advise and unadvise.
      lock_t held(&cs_);
      now = now_();
      for (record_t& r : records_) {
        if (r.state != waiting_record) continue;
        if (r.time <= now) {
          // A fired record is not signalled again, and its slot is reused only after unadvise
          // frees it.
          r.state = fired_record;
          ::SetEvent(r.event);
        } else if (!waiting || r.time < earliest) {
          earliest = r.time;
          waiting = true;
        }
      }
    }
    // The event stays set until a wait consumes it, so a record added between the scan and this
    // wait still wakes the thread.
    if (!waiting) {
      ::WaitForSingleObject(wake_.get(), INFINITE);
      continue;
    }
    // Half the remaining time while it is long, so the clock's drift is caught on the way.
    const int64_t d = earliest < now + one_second ? earliest - now : 0;
    // Dividing by 20000 turns 100 ns units into milliseconds and halves them: 50 ms left is
    // 500000, which gives 25. At the 20 ms limit the result is 10, the same as the polling step.
    DWORD ms = d >= half_wait_from ? static_cast<DWORD>(d / 20000) : poll_ms;
    ms = std::min(ms, longest_sleep_ms);
    if (ms > shortest_sleep_ms) ::WaitForSingleObject(wake_.get(), ms);
  }
}

}  // namespace g_t
