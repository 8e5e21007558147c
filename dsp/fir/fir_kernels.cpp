// Kernels of the FIR crossover: period quantisation, truncated sinc and spline low-passes and their
// high-pass complements as spectra; design time, caller's thread under the DSP lock.
#include <algorithm>
#include <cmath>

#include "core/settings/ch_div_params.h"
#include "dsp/fir/fir_way.h"

namespace g_t {

namespace {

constexpr double pi = 3.14159265358979323846;

// half = the rate as an integer, halved.
double half_rate(double fs) { return static_cast<double>(static_cast<int64_t>(fs) / 2); }

// Fills h[K +- i] = tap(i) for i = 1 .. last and h[K] = centre.
template <class tap_fn>
void place_symmetric(std::vector<fir_complex_t>& h, int64_t k, int64_t last, double centre, tap_fn tap) {
  for (int64_t i = 1; i <= last; ++i) h[k + i] = h[k - i] = tap(i);
  h[k] = centre;
}

}  // namespace

int64_t fir_period(double f, double fs) {
  const double q = fs / f;
  if (!(f > 0.0) || !(q < static_cast<double>(fir_max_period))) return fir_max_period;
  int64_t k = static_cast<int64_t>(q);
  if (k > 200) k = (k / 4) * 4;
  return k;
}

double fir_spline(double t) {
  if (t < 0.5) return (4 - 7 * t * t) / 4;
  if (t < 1.0) return (5 * t * t - 12 * t + 7) / 4;
  if (t < 1.5) return (3 * t * t - 8 * t + 5) / 4;
  if (t <= 2.0) return (4 * t - t * t - 4) / 4;
  return 0.0;
}

int32_t fir_way_count(const ch_div_params_t& params) {
  return static_cast<int32_t>(std::min<uint32_t>(params.ways, 4));
}

// Way v's kernel on one side, centred at its half length: the low-pass, or for `high` its complement
// (the centred unit impulse minus the low-pass).
std::vector<fir_complex_t> fir_way_t::side_spectrum(int32_t v, int32_t m, bool high) const {
  std::vector<fir_complex_t> h(m);
  const bool enabled = high ? params->hp_enable[v] : params->lp_enable[v];
  const double f = high ? params->hp_xover_f64[v] : params->lp_xover_f64[v];
  if (!enabled) {
    h[0] = 1.0;
  } else if (f >= half_rate(fs)) {
    // A high-pass leaves nothing: silence. A low-pass passes, but still delayed by the half length its
    // kernel counts in the way's length, so that the way stays aligned with the others.
    if (!high) h[fir_period(f, fs)] = 1.0;
  } else {
    const int64_t k = fir_period(f, fs);
    const double c = (fs / k) / (fs * 0.5);
    const double sign = high ? -1.0 : 1.0;
    if (params->filter_type == 1)
      place_symmetric(h, k, k, high ? 1 - c : c,
                      [&](int64_t i) { return sign * c * fir_spline(2.0 * i / k); });
    else
      place_symmetric(h, k, k - 1, high ? 1 - c : c,
                      [&](int64_t i) { return sign * std::sin(2 * pi * i / k) / (pi * i); });
  }
  fft(h.data(), m);
  return h;
}

}  // namespace g_t
