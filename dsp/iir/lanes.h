// Stereo value pairs of the IIR stages (double lanes, extended pairs) and their shared sums; any thread.
#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "dsp/iir/float80.h"

namespace g_t {

// Two doubles, left then right lane, as the two-lane kernels load them.
struct alignas(16) d2_t {
  double v[2] = {0.0, 0.0};

  static d2_t both(double d) { return d2_t{{d, d}}; }
  __m128d load() const { return _mm_load_pd(v); }
  void store(__m128d x) { _mm_store_pd(v, x); }
};

// A pair of extended values, left then right: one stereo frame of a sample block, or a per-channel state.
struct pair80_t {
  float80_t l;
  float80_t r;
};
using frame80_t = pair80_t;

// The per-lane sign-bit mask (-0.0 in each lane) with which the two-lane kernels take absolute values.
inline d2_t sign_mask_pair() { return d2_t::both(-0.0); }

// True when the 11-bit exponent field of `d` is zero (zero or subnormal).
inline bool double_exponent_is_zero(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return (bits & 0x7FF0000000000000ull) == 0;
}

// Sets a double to +0 when its exponent field is zero, an extended value when its 15-bit field is.
inline void flush_tiny_pair(d2_t& p) {
  for (double& d : p.v)
    if (double_exponent_is_zero(d)) d = 0.0;
}
inline void flush_tiny_pair(pair80_t& p) {
  if (p.l.exponent_field() == 0) p.l = float80_t();
  if (p.r.exponent_field() == 0) p.r = float80_t();
}

// 80-bit to double (nearest) and back (exact), lane by lane.
inline d2_t to_d2(const pair80_t& p) { return d2_t{{static_cast<double>(p.l), static_cast<double>(p.r)}}; }
inline pair80_t to_pair80(const d2_t& p) { return pair80_t{float80_t(p.v[0]), float80_t(p.v[1])}; }

// Loads a frame rounded to doubles, and stores a two-lane result back widened exactly.
inline __m128d load_frame(const frame80_t& f) {
  return _mm_set_pd(static_cast<double>(f.r), static_cast<double>(f.l));
}
inline void store_frame(frame80_t& f, __m128d y) {
  double out[2];
  _mm_storeu_pd(out, y);
  f.l = float80_t(out[0]);
  f.r = float80_t(out[1]);
}

// Per lane: `when` where the mask lane is all ones, else `otherwise`.
inline __m128d select_pd(__m128d mask, __m128d when, __m128d otherwise) {
  return _mm_or_pd(_mm_and_pd(mask, when), _mm_andnot_pd(mask, otherwise));
}

// `when` if c, else `otherwise`, by a conditional move, so that a kernel's time does not depend on its data.
inline float80_t select80(bool c, float80_t when, float80_t otherwise) {
  long double r;
  asm("testb %3, %3\n\tfcmovne %2, %0" : "=t"(r) : "0"(otherwise.v), "u"(when.v), "q"(c) : "cc");
  return float80_t::raw(r);
}

// Adds `small` to `big` carrying the rounding error in `e`: t = small + e; s = big + t; e = t - (s - big).
inline __m128d carried_sum(__m128d big, __m128d small, __m128d& e) {
  const __m128d t = _mm_add_pd(small, e);
  const __m128d s = _mm_add_pd(big, t);
  e = _mm_sub_pd(t, _mm_sub_pd(s, big));
  return s;
}
inline float80_t carried_sum(float80_t big, float80_t small, float80_t& e) {
  const float80_t t = small + e;
  const float80_t s = big + t;
  e = t - (s - big);
  return s;
}

// Compensated sum of u and v, two lanes without branches: v is the big term only where
// |v + e| > |u + e| (on a tie u is big), or where |v + e| >= |u + e| with `v_wins_ties`.
template <bool v_wins_ties>
inline __m128d compensated_sum(__m128d u, __m128d v, __m128d& e, __m128d sign_mask) {
  const __m128d au = _mm_andnot_pd(sign_mask, _mm_add_pd(u, e));
  const __m128d av = _mm_andnot_pd(sign_mask, _mm_add_pd(v, e));
  const __m128d v_big = v_wins_ties ? _mm_cmpge_pd(av, au) : _mm_cmpgt_pd(av, au);
  return carried_sum(select_pd(v_big, v, u), select_pd(v_big, u, v), e);
}
template <bool v_wins_ties>
inline float80_t compensated_sum(float80_t u, float80_t v, float80_t& e) {
  const float80_t au = abs80(u + e);
  const float80_t av = abs80(v + e);
  const bool v_big = v_wins_ties ? av >= au : av > au;
  return carried_sum(select80(v_big, v, u), select80(v_big, u, v), e);
}

}  // namespace g_t
