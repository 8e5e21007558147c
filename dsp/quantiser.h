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

}  // namespace g_t
