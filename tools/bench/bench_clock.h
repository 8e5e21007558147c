// The benchmarks' clock: seconds from the performance counter; any thread.
#pragma once
#include <windows.h>

inline double now_seconds() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}
