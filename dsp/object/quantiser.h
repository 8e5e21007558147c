// Output quantisation of the DSP object: clip gain and error feedback per output channel; on the thread
// that drives the object.
#pragma once
#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace g_t {

// Full scale of an output sample width: 32767, 8388607 or 2147483647; 0 for any other width.
inline int32_t quantiser_scale(uint32_t bits) {
  return bits == 16 ? 32767 : bits == 24 ? 8388607 : bits == 32 ? 2147483647 : 0;
}

// One sample x (about -1..1) to an integer of full scale `scale`. `clip_gain` only ever falls: a sample
// past full scale lowers it for good. `error` carries the rounding error to the next sample of the
// channel: the wanted value (the scaled sample plus the carried error) minus the value written, so that
// it always stays within half a step; it restarts at 0 when the wanted value had to be clamped.
inline int32_t quantise_sample(double x, int32_t scale, double& clip_gain, double& error) {
  double y = x * clip_gain;
  if (std::fabs(y) > 1.0) {
    clip_gain = std::fmin(1.0, 1.0 / std::fabs(x));
    y = clip_gain * x;
  }
  const double s = static_cast<double>(scale);
  double w = y * s + error;
  bool clamped = false;
  if (w > s) w = s, clamped = true;
  if (w < -s) w = -s, clamped = true;
  // cvtsd2si rounds by the SSE rounding mode, to nearest with ties to even unless someone changed it.
  const int32_t i = _mm_cvtsd_si32(_mm_set_sd(w));
  error = clamped ? 0.0 : w - static_cast<double>(i);
  return i;
}

// Both channels of an output pair at once (left lane, right lane), with the clip gain held: the values
// quantise_sample gives each channel, provided neither sample would lower the clip gain. Returns false,
// leaving `error` and `out` alone, when one would.
inline bool quantise_pair(__m128d x, double clip_gain, int32_t scale, __m128d& error, __m128i& out) {
  const __m128d y = _mm_mul_pd(x, _mm_set1_pd(clip_gain));
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), y);
  if (_mm_movemask_pd(_mm_cmpgt_pd(magnitude, _mm_set1_pd(1.0)))) return false;
  const double sd = static_cast<double>(scale);
  const __m128d s = _mm_set1_pd(sd), minus_s = _mm_set1_pd(-sd);
  __m128d w = _mm_add_pd(_mm_mul_pd(y, s), error);
  const __m128d high = _mm_cmpgt_pd(w, s), low = _mm_cmplt_pd(w, minus_s);
  const __m128d clamped = _mm_or_pd(high, low);
  if (_mm_movemask_pd(clamped)) {
    w = _mm_or_pd(_mm_and_pd(high, s), _mm_andnot_pd(high, w));
    w = _mm_or_pd(_mm_and_pd(low, minus_s), _mm_andnot_pd(low, w));
  }
  // cvtpd2dq rounds like cvtsd2si.
  out = _mm_cvtpd_epi32(w);
  error = _mm_andnot_pd(clamped, _mm_sub_pd(w, _mm_cvtepi32_pd(out)));
  return true;
}

}  // namespace g_t
