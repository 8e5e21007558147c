// Benchmark: the response analyzer's output at a 20 Hz test frequency (a period of 2205 samples), for way
// 1's low-pass of the default profile and for the longest kernel the length cap allows. Prints the
// taps and the time of one computation. Main thread.
#include <cstdio>
#include <vector>

#include "core/settings/ch_div_params.h"
#include "settings/profiles/ch_div_analyzer.h"
#include "tools/bench/bench_clock.h"

namespace {

void measure(const char* what, const std::vector<double>& kernel, int runs) {
  double sink = 0;
  const double start = now_seconds();
  for (int r = 0; r < runs; ++r) sink += g_t::ch_div_analyzer_t::response(kernel, 20).back();
  const double each = (now_seconds() - start) / runs;
  std::printf("%-32s %7zu taps  %10.3f ms per calc  (%g)\n", what, kernel.size(), each * 1000, sink);
}

}  // namespace

int wmain() {
  using g_t::ch_div_analyzer_t;
  const ch_div_params_t p;
  measure("default profile, way 1 low-pass",
          ch_div_analyzer_t::low_pass_kernel(ch_div_analyzer_t::upper_edge_hz(p, 0), p.lp_param[0]), 20);
  // An edge at the fields' 5 Hz floor with a length no file could sensibly carry: the cap holds it.
  measure("longest kernel the cap allows", ch_div_analyzer_t::low_pass_kernel(5.0, 0xFFFFFFFFu), 1);
  return 0;
}
