// Counts the access violations raised on any thread while it lives. A fault inside a window procedure
// that the system calls back is swallowed on the way out (Wine, and 64-bit Windows in some versions),
// so a test that only looks at the result would not see it.
#pragma once
#include <windows.h>

#include <atomic>

namespace g_t::test {

class fault_counter_t {
 public:
  fault_counter_t() : handler_(::AddVectoredExceptionHandler(1, &fault_counter_t::on_exception)) { count() = 0; }
  ~fault_counter_t() { ::RemoveVectoredExceptionHandler(handler_); }
  fault_counter_t(const fault_counter_t&) = delete;
  fault_counter_t& operator=(const fault_counter_t&) = delete;

  int faults() const { return count().load(); }

 private:
  static std::atomic<int>& count() {
    static std::atomic<int> n{0};
    return n;
  }
  static LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) ++count();
    return EXCEPTION_CONTINUE_SEARCH;
  }
  void* handler_;
};

}  // namespace g_t::test
