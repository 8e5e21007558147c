// Radix-2 FFTs of the FIR crossover: the complex transform of the kernels (design time, caller's thread)
// and the two-channel transforms of an FFT block (core-pool thread, no allocation). The block transforms
// skip both bit-reversal permutations: the forward one leaves its bins in bit-reversed order, the kernel
// spectrum is stored in that order with the inverse's 1 / M folded in, and the inverse takes the bins in
// that order and returns the frames in natural order.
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

// One butterfly stage pair over both channels: loads the twiddle of index t (taken modulo m as a
// non-negative index: cos = tw[(m/4 + t) mod m], sin = tw[t mod m]).
struct twiddle_t {
  __m128d re, im;
  twiddle_t(const double* tw, uint32_t t, uint32_t mask, uint32_t quarter)
      : re(_mm_set1_pd(tw[(quarter + t) & mask])), im(_mm_set1_pd(tw[t & mask])) {}
};

// Forward transform by decimation in frequency over both channels of `x`, natural order in, bins left in
// bit-reversed order; stage s (span m / 2^(s+1)) uses twiddle index -j 2^s.
void forward_dif(fir_work_frame_t* x, int32_t m, const double* tw) {
  const uint32_t mask = static_cast<uint32_t>(m) - 1, quarter = static_cast<uint32_t>(m) / 4;
  int s = 0;
  for (int32_t h = m / 2; h >= 1; h /= 2, ++s) {
    for (int32_t g = 0; g < m; g += 2 * h) {
      fir_work_frame_t* top = x + g;
      fir_work_frame_t* bottom = top + h;
      for (int32_t j = 0; j < h; ++j) {
        const twiddle_t w(tw, 0u - (static_cast<uint32_t>(j) << s), mask, quarter);
        const __m128d xr = _mm_load_pd(top[j].re), xi = _mm_load_pd(top[j].im);
        const __m128d yr = _mm_load_pd(bottom[j].re), yi = _mm_load_pd(bottom[j].im);
        _mm_store_pd(top[j].re, _mm_add_pd(xr, yr));
        _mm_store_pd(top[j].im, _mm_add_pd(xi, yi));
        const __m128d dr = _mm_sub_pd(xr, yr), di = _mm_sub_pd(xi, yi);
        _mm_store_pd(bottom[j].re, _mm_sub_pd(_mm_mul_pd(dr, w.re), _mm_mul_pd(di, w.im)));
        _mm_store_pd(bottom[j].im, _mm_add_pd(_mm_mul_pd(dr, w.im), _mm_mul_pd(di, w.re)));
      }
    }
  }
}

// Inverse transform by decimation in time over both channels, bit-reversed bins in, natural order out,
// unscaled; the stage of span h uses twiddle index +j m / 2h.
void inverse_dit(fir_work_frame_t* x, int32_t m, const double* tw) {
  const uint32_t mask = static_cast<uint32_t>(m) - 1, quarter = static_cast<uint32_t>(m) / 4;
  int s = 0;
  while ((2 << s) < m) ++s;
  for (int32_t h = 1; h < m; h *= 2, --s) {
    for (int32_t g = 0; g < m; g += 2 * h) {
      fir_work_frame_t* top = x + g;
      fir_work_frame_t* bottom = top + h;
      for (int32_t j = 0; j < h; ++j) {
        const twiddle_t w(tw, static_cast<uint32_t>(j) << s, mask, quarter);
        const __m128d br = _mm_load_pd(bottom[j].re), bi = _mm_load_pd(bottom[j].im);
        const __m128d yr = _mm_sub_pd(_mm_mul_pd(br, w.re), _mm_mul_pd(bi, w.im));
        const __m128d yi = _mm_add_pd(_mm_mul_pd(br, w.im), _mm_mul_pd(bi, w.re));
        const __m128d xr = _mm_load_pd(top[j].re), xi = _mm_load_pd(top[j].im);
        _mm_store_pd(top[j].re, _mm_add_pd(xr, yr));
        _mm_store_pd(top[j].im, _mm_add_pd(xi, yi));
        _mm_store_pd(bottom[j].re, _mm_sub_pd(xr, yr));
        _mm_store_pd(bottom[j].im, _mm_sub_pd(xi, yi));
      }
    }
  }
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

void order_for_blocks(std::vector<fir_complex_t>& spectrum) {
  const double scale = 1.0 / static_cast<double>(spectrum.size());
  for (fir_complex_t& v : spectrum) v *= scale;
  bit_reverse(spectrum.data(), static_cast<int32_t>(spectrum.size()));
}

void fir_way_t::fft_forward2() { forward_dif(work.data(), fft_size, twiddles.data()); }

void fir_way_t::fft_inverse2() { inverse_dit(work.data(), fft_size, twiddles.data()); }

}  // namespace g_t
