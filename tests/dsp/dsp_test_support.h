// Shared helpers of the DSP tests: signals, measured frequency responses and digit comparisons; test thread.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "dsp/iir/float80.h"
#include "dsp/iir/lanes.h"

namespace dsp_test {

using g_t::float80_t;
using g_t::frame80_t;
using cplx = std::complex<double>;

constexpr double pi = 3.14159265358979323846;

// Frequencies from 20 Hz to just below fs/2, spaced logarithmically, plus the given corner.
inline std::vector<double> test_frequencies(double fs, double corner) {
  std::vector<double> f{corner};
  for (double x = 20.0; x < 0.49 * fs; x *= 1.25) f.push_back(x);
  return f;
}

// Frames carrying a unit impulse on the left channel and zeros on the right.
inline std::vector<frame80_t> impulse(int n) {
  std::vector<frame80_t> v(n);
  v[0].l = float80_t(1);
  return v;
}

// Deterministic noise in [-1, 1), different per channel.
inline std::vector<frame80_t> noise(int n, uint32_t seed = 12345) {
  std::vector<frame80_t> v(n);
  uint32_t s = seed;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return (static_cast<int32_t>(s) / 2147483648.0);
  };
  for (auto& f : v) f.l = float80_t(next()), f.r = float80_t(next());
  return v;
}

// The frequency response at f of an impulse response held in the left channel.
inline cplx response_at(const std::vector<frame80_t>& h, double f, double fs) {
  long double re = 0, im = 0;
  const double w = 2 * pi * f / fs;
  for (size_t n = 0; n < h.size(); ++n) {
    const long double x = h[n].l.v;
    re += x * std::cos(w * n);
    im -= x * std::sin(w * n);
  }
  return {static_cast<double>(re), static_cast<double>(im)};
}

// The bilinear transform's analog frequency at f for a design prewarped at f0: s = j tan(pi f/fs)/tan(pi
// f0/fs).
inline cplx analog_s(double f, double f0, double fs) {
  return {0.0, std::tan(pi * f / fs) / std::tan(pi * f0 / fs)};
}

// True when `got` agrees with `want` to `digits` significant decimal digits.
inline bool same_to_digits(double got, double want, int digits) {
  if (want == 0) return got == 0;
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(want))) - (digits - 1));
  return std::fabs(got - want) <= 0.5 * unit;
}

inline bool is_double_representable(float80_t x) { return float80_t(static_cast<double>(x)) == x; }

inline uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

}  // namespace dsp_test
