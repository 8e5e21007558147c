// Running a chain of 64-bit IIR kernels over a block held as double pairs: consecutive kernels two or four
// at a time, each one frame behind the one before, so that the processor overlaps their dependency chains.
// Each kernel sees exactly the frames it would see alone, in the same order, so the results are those of
// running the kernels one after another. On the thread that runs the chain.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "dsp/iir/lanes.h"

namespace g_t {

// A kernel is called as k(x) -> y once per frame, in frame order, on a two-lane value.
template <class kernel_t>
void run_kernel(kernel_t& k, d2_t* x, int32_t n) {
  for (int32_t i = 0; i < n; ++i) x[i].store(k(x[i].load()));
}

template <class first_t, class second_t>
void run_kernel_pair(first_t& a, second_t& b, d2_t* x, int32_t n) {
  if (n <= 0) return;
  __m128d behind = a(x[0].load());
  for (int32_t i = 1; i < n; ++i) {
    const __m128d ahead = a(x[i].load());
    x[i - 1].store(b(behind));
    behind = ahead;
  }
  x[n - 1].store(b(behind));
}

// Four kernels of one kind, each one frame behind the one before.
template <class kernel_t>
void run_kernel_quad(kernel_t* k, d2_t* x, int32_t n) {
  if (n < 3) {
    for (int32_t i = 0; i < 4; ++i) run_kernel(k[i], x, n);
    return;
  }
  // a, b, c: outputs of kernels 0, 1, 2 that the next kernel takes in the next step.
  __m128d a = k[0](x[0].load());
  __m128d b = k[1](a);
  a = k[0](x[1].load());
  __m128d c = k[2](b);
  b = k[1](a);
  a = k[0](x[2].load());
  for (int32_t i = 3; i < n; ++i) {
    x[i - 3].store(k[3](c));
    c = k[2](b);
    b = k[1](a);
    a = k[0](x[i].load());
  }
  x[n - 3].store(k[3](c));
  c = k[2](b);
  b = k[1](a);
  x[n - 2].store(k[3](c));
  c = k[2](b);
  x[n - 1].store(k[3](c));
}

// Runs kernels 0..count-1 of a chain in order: four neighbours of one kind together, else two.
// `same_kind(i)` tells whether kernels i..i+3 are of one kind; `with_kernel(i, f)` builds kernel i, calls f
// with it and keeps the kernel's state when f returns; `with_kernels4(i, f)` does the same with kernels
// i..i+3 as an array.
template <class same_kind_t, class with_kernel_t, class with_kernels4_t>
void run_chain(int32_t count, d2_t* x, int32_t n, same_kind_t same_kind, with_kernel_t with_kernel,
               with_kernels4_t with_kernels4) {
  int32_t i = 0;
  while (i < count) {
    if (i + 4 <= count && same_kind(i)) {
      with_kernels4(i, [&](auto* k) { run_kernel_quad(k, x, n); });
      i += 4;
    } else if (i + 2 <= count) {
      with_kernel(i, [&](auto& a) { with_kernel(i + 1, [&](auto& b) { run_kernel_pair(a, b, x, n); }); });
      i += 2;
    } else {
      with_kernel(i, [&](auto& a) { run_kernel(a, x, n); });
      ++i;
    }
  }
}

// Frames of a block as double pairs (rounded to nearest) and back (widened exactly).
inline void frames_to_d2(const frame80_t* from, d2_t* to, int32_t n) {
  for (int32_t i = 0; i < n; ++i) to[i] = to_d2(from[i]);
}
inline void d2_to_frames(const d2_t* from, frame80_t* to, int32_t n) {
  for (int32_t i = 0; i < n; ++i) to[i] = to_pair80(from[i]);
}

}  // namespace g_t
