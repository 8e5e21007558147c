// The response analyzer's kernels and its filter output. UI thread (and benchmarks).
#include <algorithm>
#include <cmath>

#include "settings/profiles/ch_div_analyzer.h"

namespace g_t {

namespace {

constexpr double pi = 3.1415926535;

double edge_hz(const fixed4_t& edge, int way) {
  return static_cast<double>(edge.value[way]) / std::pow(10.0, static_cast<double>(edge.digits[way]));
}

// I0(x) by its series, stopped once a term no longer counts.
double bessel_i0(double x) {
  double sum = 1.0, term = 1.0;
  const double h = x / 2;
  for (int k = 1;; ++k) {
    term *= (h / k) * (h / k);
    sum += term;
    if (term < sum * 1e-21) return sum;
  }
}

// The window weight at offset k of a half length n: with beta 0 every weight is 1 (a rectangular window).
double weight(int64_t k, int64_t n) {
  constexpr double beta = 0.0;
  const double r = static_cast<double>(k) / static_cast<double>(n);
  return bessel_i0(beta * std::sqrt(1 - r * r)) / bessel_i0(beta);
}

// Half length for an edge fc and a length in hundredths of an edge period, without overflow.
int64_t half_length(double fc, uint32_t taps) {
  if (!(fc > 0.0)) return 0;
  const double n = static_cast<double>(taps) * (ch_div_analyzer_t::fs / fc) * 0.01;
  if (!(n < static_cast<double>(ch_div_analyzer_t::max_half_length))) return ch_div_analyzer_t::max_half_length;
  return static_cast<int64_t>(n);
}

// h[n] = centre, h[n +- k] = w(k) sin(k omega) / (k pi), negated on odd k for `alternate`.
std::vector<double> design(int64_t n, double centre, double omega, bool alternate) {
  std::vector<double> h(static_cast<size_t>(2 * n + 1));
  h[n] = centre;
  for (int64_t k = 1; k <= n; ++k) {
    double v = weight(k, n) * std::sin(static_cast<double>(k) * omega) / (static_cast<double>(k) * pi);
    if (alternate && k % 2 == 1) v = -v;
    h[n + k] = h[n - k] = v;
  }
  return h;
}

}  // namespace

double ch_div_analyzer_t::upper_edge_hz(const ch_div_params_t& p, int way) { return edge_hz(p.lp_xover, way); }
double ch_div_analyzer_t::lower_edge_hz(const ch_div_params_t& p, int way) { return edge_hz(p.hp_xover, way); }

std::vector<double> ch_div_analyzer_t::low_pass_kernel(double fc, uint32_t taps) {
  return design(half_length(fc, taps), fc / 22050, (fc / fs) * pi * 2, false);
}

std::vector<double> ch_div_analyzer_t::high_pass_kernel(double fc, uint32_t taps) {
  // The low-pass for fs / 2 - fc, shifted by half the sampling rate.
  return design(half_length(fc, taps), 1 - fc / 22050, (1 - 2 * fc / fs) * pi, true);
}

std::vector<double> ch_div_analyzer_t::response(const std::vector<double>& h, int f) {
  const int64_t t_count = static_cast<int64_t>(h.size());
  const int64_t period = 44100 / f;
  std::vector<double> x(static_cast<size_t>(2 * (t_count + period)));
  for (int64_t t = 0; t < period; ++t)
    x[t_count + t] = std::sin(static_cast<double>(t) * 6.283185307 / static_cast<double>(period));
  std::vector<double> y(static_cast<size_t>(t_count + period));
  // Only the period's samples are non-zero: x[o + k] for o + k in [t_count, t_count + period). The
  // products left out are zeros, and adding a zero to a sum that starts at +0 changes no bit of it, so
  // the sums keep their order and their values.
  for (int64_t o = 0; o < t_count + period; ++o) {
    const int64_t first = std::max<int64_t>(0, t_count - o);
    const int64_t end = std::min<int64_t>(t_count, t_count + period - o);
    double sum = 0.0;
    for (int64_t k = first; k < end; ++k) sum += h[k] * x[o + k];
    y[o] = sum;
  }
  return y;
}

}  // namespace g_t
