// Result lines of the 32-bit smoke check programs. Main thread.
#include "tools/x86_smoke/smoke_check.h"

#include <cstdio>

namespace g_t::smoke {

bool check_report_t::check(bool passed, const char* what) {
  if (!passed) ++failed_;
  std::printf("%s: %s\n", passed ? "ok" : "FAILED", what);
  std::fflush(stdout);  // the script shows the lines of a check that hangs, too
  return passed;
}

}  // namespace g_t::smoke
