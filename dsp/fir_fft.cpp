// Radix-2 FFTs of the FIR crossover: the complex transform of the kernels (design time, caller's thread)
// and the two-channel transforms of an FFT block (core-pool thread, no allocation).
#include <emmintrin.h>

#include <cmath>
#include <utility>

#include "dsp/fir_way.h"

namespace g_t {

namespace {

constexpr double pi = 3.14159265358979323846;

template <class T>
void bit_reverse(T* x, int32_t n) {
  for (int32_t i = 1, j = 0; i < n; ++i) {
    int32_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
}

// Decimation in frequency over both channels of `x`. Twiddle index t = -+j 2^s of stage s is taken
// modulo m as a non-negative index: cos = tw[(m/4 + t) mod m], sin = tw[t mod m].
template <bool inverse>
void fft2(fir_work_frame_t* x, int32_t m, const double* tw) {
  const uint32_t mask = static_cast<uint32_t>(m) - 1;
  const uint32_t quarter = static_cast<uint32_t>(m) / 4;
  int s = 0;
  for (int32_t h = m / 2; h >= 1; h /= 2, ++s) {
    for (int32_t g = 0; g < m; g += 2 * h) {
      fir_work_frame_t* top = x + g;
      fir_work_frame_t* bottom = top + h;
      for (int32_t j = 0; j < h; ++j) {
        const uint32_t step = static_cast<uint32_t>(j) << s;
        const uint32_t t = (inverse ? step : 0u - step) & mask;
        const __m128d wr = _mm_set1_pd(tw[(quarter + t) & mask]);
        const __m128d wi = _mm_set1_pd(tw[t]);
        const __m128d xr = _mm_load_pd(top[j].re), xi = _mm_load_pd(top[j].im);
        const __m128d yr = _mm_load_pd(bottom[j].re), yi = _mm_load_pd(bottom[j].im);
        _mm_store_pd(top[j].re, _mm_add_pd(xr, yr));
        _mm_store_pd(top[j].im, _mm_add_pd(xi, yi));
        const __m128d dr = _mm_sub_pd(xr, yr), di = _mm_sub_pd(xi, yi);
        _mm_store_pd(bottom[j].re, _mm_sub_pd(_mm_mul_pd(dr, wr), _mm_mul_pd(di, wi)));
        _mm_store_pd(bottom[j].im, _mm_add_pd(_mm_mul_pd(dr, wi), _mm_mul_pd(di, wr)));
      }
    }
  }
  if (inverse) {
    const __m128d scale = _mm_set1_pd(1.0 / m);
    for (int32_t k = 0; k < m; ++k) {
      _mm_store_pd(x[k].re, _mm_mul_pd(_mm_load_pd(x[k].re), scale));
      _mm_store_pd(x[k].im, _mm_mul_pd(_mm_load_pd(x[k].im), scale));
    }
  }
  bit_reverse(x, m);
}

}  // namespace

void fft(fir_complex_t* x, int32_t n) {
  double a = -2.0 * pi / n;
  for (int32_t h = n / 2; h >= 1; h /= 2, a *= 2) {
    for (int32_t j = 0; j < h; ++j) {
      const double wr = std::cos(j * a), wi = std::sin(j * a);
      for (int32_t g = 0; g < n; g += 2 * h) {
        const fir_complex_t u = x[g + j], v = x[g + j + h];
        const double dr = u.real() - v.real(), di = u.imag() - v.imag();
        x[g + j] = fir_complex_t(u.real() + v.real(), u.imag() + v.imag());
        x[g + j + h] = fir_complex_t(dr * wr - di * wi, dr * wi + di * wr);
      }
    }
  }
  bit_reverse(x, n);
}

void fir_way_t::fft_forward2() { fft2<false>(work.data(), fft_size, twiddles.data()); }

void fir_way_t::fft_inverse2() { fft2<true>(work.data(), fft_size, twiddles.data()); }

}  // namespace g_t
