// The UI benchmarks' loop and statistic: run the message loop until a condition holds, and a median.
// UI thread.
#pragma once
#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/async/message_loop.h"

inline void bench_run_until(const std::function<bool()>& done) {
  UINT_PTR timer = ::SetTimer(nullptr, 0, 1, nullptr);
  g_t::message_loop([&] { return done(); });
  ::KillTimer(nullptr, timer);
}

inline double bench_median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
