// Fixed-point conversion and the transcendental functions of the 80-bit path; any thread, design time only.
#include "dsp/iir/float80.h"

#include <emmintrin.h>

namespace g_t {

namespace {

long double x87_round_to_integer(long double x) {
  long double r;
  asm("frndint" : "=t"(r) : "0"(x));
  return r;
}

long double x87_two_pow_minus_one(long double x) {
  long double r;
  asm("f2xm1" : "=t"(r) : "0"(x));
  return r;
}

long double x87_scale(long double x, long double n) {
  long double r;
  asm("fscale" : "=t"(r) : "0"(x), "u"(n));
  return r;
}

// y * log2(x) in one instruction.
long double x87_y_log2_x(long double x, long double y) {
  long double r;
  asm("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

// 2^t: the integer part n by rounding t - 0.5 to nearest, so that f = t - n lies in [0, 1], the range of
// the instruction for 2^f - 1; the power of two is applied exactly by scaling.
float80_t two_pow(float80_t t) {
  const float80_t n = float80_t::raw(x87_round_to_integer((t - float80_t(0.5)).v));
  const float80_t f = t - n;
  const float80_t m = float80_t::raw(x87_two_pow_minus_one(f.v)) + float80_t(1);
  return float80_t::raw(x87_scale(m.v, n.v));
}

}  // namespace

float80_t float80_t::from_fixed(int64_t value, int32_t digits) {
  set_x87_environment();
  float80_t p(1);
  const float80_t ten(10);
  // Once p is infinite further products change nothing, so a huge digit count from a hand-made
  // profile ends early instead of looping billions of times.
  for (int32_t i = 0; i < digits && p.exponent_field() != 0x7FFF; ++i) p *= ten;
  return float80_t(value) / p;
}

float80_t tan80(float80_t x) {
  long double r;
  asm("fptan\n\tfstp %%st(0)" : "=t"(r) : "0"(x.v));
  return float80_t::raw(r);
}

float80_t exp80(float80_t x) {
  set_x87_environment();
  const float80_t r = two_pow(abs80(x) * log2e80());
  return x.sign_bit() ? float80_t(1) / r : r;
}

float80_t pow80(float80_t x, float80_t y) {
  set_x87_environment();
  const bool negative_base = x.sign_bit();
  bool odd = false;
  if (negative_base) {
    // Out of range, the truncation gives the integer-indefinite value, which then fails the comparison.
    const int32_t k = _mm_cvttsd_si32(_mm_set_sd(static_cast<double>(y)));
    if (float80_t(k) != y) throw "Invalid value.";
    odd = (k & 1) != 0;
  }
  const float80_t t = abs80(y) * float80_t::raw(x87_y_log2_x(abs80(x).v, 1.0L));
  float80_t r = two_pow(t);
  if (y.sign_bit()) r = float80_t(1) / r;
  if (negative_base && odd) r = -abs80(r);
  return r;
}

float80_t sinh80(float80_t x) {
  set_x87_environment();
  return (exp80(x) - exp80(-x)) / float80_t(2);
}

}  // namespace g_t
