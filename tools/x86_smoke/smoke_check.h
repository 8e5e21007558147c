// What every 32-bit smoke check program shares: its result lines and the bound on waits for an
// emulated process. Main thread.
#pragma once
#include <windows.h>

namespace g_t::smoke {

// Under user-mode emulation each process start takes about a minute (more on a loaded machine):
// a wait for a started program to act is bounded by this, never judged by how long it took.
constexpr DWORD emulated_process_ms = 10 * 60 * 1000;

// One line per check on standard output ("ok: ..." or "FAILED: ..."); the exit code tells whether all held.
class check_report_t {
 public:
  bool check(bool passed, const char* what);
  int exit_code() const { return failed_ == 0 ? 0 : 1; }

 private:
  int failed_ = 0;
};

}  // namespace g_t::smoke
