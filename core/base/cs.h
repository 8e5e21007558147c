// The program-wide recursive critical section most singletons share, and the scoped lock used with it.
#pragma once
#include <windows.h>

namespace g_t {

struct cs_t {
  // The one section, created on first use (once, even when several threads ask at the same time).
  static CRITICAL_SECTION* inst();
  // Whether the calling thread holds the section (fibers of one thread share its ownership).
  static bool is_held();
};

class lock_t {
 public:
  explicit lock_t(CRITICAL_SECTION* cs) : cs_(cs) {
    if (cs_) ::EnterCriticalSection(cs_);
  }
  ~lock_t() {
    if (cs_) ::LeaveCriticalSection(cs_);
  }
  // Leaves the held section and enters `cs` (none when null).
  void reset(CRITICAL_SECTION* cs = nullptr) {
    if (cs_) ::LeaveCriticalSection(cs_);
    cs_ = cs;
    if (cs_) ::EnterCriticalSection(cs_);
  }
  lock_t(const lock_t&) = delete;
  lock_t& operator=(const lock_t&) = delete;

 private:
  CRITICAL_SECTION* cs_;
};

}  // namespace g_t
