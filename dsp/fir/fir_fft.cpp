// Radix-2 FFTs of the FIR crossover: the complex transform of the kernels (design time, caller's thread)
// and the transforms of an FFT block (core-pool thread, no allocation).
//
// A block's two channels go into one complex signal, left + i right: the kernel is real, so the
// convolution of that signal is left's convolution + i right's, and one complex transform of length M
// does the work of two. Its first forward stage (span M/2) splits it into two independent transforms of
// length M/2, the even and the odd bins, and those run side by side in the two lanes of a frame of
// `work` (the real parts of both, then their imaginary parts), down to the last inverse stage, which joins
// them again. That stage and the first one run in the passes that load the block and write its output.
//
// The block transforms skip both bit-reversal permutations: the forward one leaves its bins in
// bit-reversed order, the kernel spectrum is stored in that order with the inverse's 1 / M folded in, and
// the inverse takes the bins in that order and returns the frames in natural order. They run two radix-2
// stages per pass over the buffer: the four frames a stage pair combines depend on no other frame, so each
// is loaded and stored once for both stages, with the very arithmetic of the two stages one after the
// other. The innermost stage pairs of the forward and the inverse transform work on the same four
// neighbouring frames, so they share one pass with the product by the kernel spectrum.
#include <emmintrin.h>

#include <cmath>
#include <utility>

#include "dsp/fir/fir_way.h"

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

// A value of both channels: real parts, imaginary parts.
struct c2_t {
  __m128d re, im;
};

inline c2_t load(const fir_work_frame_t& f) { return {_mm_load_pd(f.re), _mm_load_pd(f.im)}; }
inline void store(fir_work_frame_t& f, c2_t v) {
  _mm_store_pd(f.re, v.re);
  _mm_store_pd(f.im, v.im);
}
inline c2_t add(c2_t a, c2_t b) { return {_mm_add_pd(a.re, b.re), _mm_add_pd(a.im, b.im)}; }
inline c2_t sub(c2_t a, c2_t b) { return {_mm_sub_pd(a.re, b.re), _mm_sub_pd(a.im, b.im)}; }
// a x w, the real part as (a.re w.re) - (a.im w.im), the imaginary part as (a.re w.im) + (a.im w.re).
inline c2_t mul(c2_t a, c2_t w) {
  return {_mm_sub_pd(_mm_mul_pd(a.re, w.re), _mm_mul_pd(a.im, w.im)),
          _mm_add_pd(_mm_mul_pd(a.re, w.im), _mm_mul_pd(a.im, w.re))};
}

// The twiddles of a transform of length m >> shift from the table of length m: index t of the shorter
// transform is index t << shift of the table, taken modulo m as a non-negative index,
// cos = tw[(m/4 + t) mod m], sin = tw[t mod m].
struct twiddle_table_t {
  const double* tw;
  uint32_t mask, quarter;
  int shift;
  twiddle_table_t(const double* table, int32_t m, int table_shift)
      : tw(table), mask(static_cast<uint32_t>(m) - 1), quarter(static_cast<uint32_t>(m) / 4), shift(table_shift) {}
  double cos(uint32_t t) const { return tw[(quarter + (t << shift)) & mask]; }
  double sin(uint32_t t) const { return tw[(t << shift) & mask]; }
  c2_t operator()(uint32_t t) const { return {_mm_set1_pd(cos(t)), _mm_set1_pd(sin(t))}; }
};

// A complex value as (real, imaginary) times the twiddle (c, s), with the arithmetic of `mul`.
inline __m128d mul_one(__m128d a, double c, double s) {
  const __m128d swapped = _mm_shuffle_pd(a, a, 1);
  return _mm_add_pd(_mm_mul_pd(a, _mm_set1_pd(c)), _mm_mul_pd(swapped, _mm_set_pd(s, -s)));
}

// Decimation-in-frequency butterfly: top = x + y, bottom = (x - y) w.
inline void forward_butterfly(c2_t& x, c2_t& y, c2_t w) {
  const c2_t d = sub(x, y);
  x = add(x, y);
  y = mul(d, w);
}
// Decimation-in-time butterfly: with v = y w, top = x + v, bottom = x - v.
inline void inverse_butterfly(c2_t& x, c2_t& y, c2_t w) {
  const c2_t v = mul(y, w);
  y = sub(x, v);
  x = add(x, v);
}

// Forward stage s (span h = m / 2^(s+1), twiddle index -j 2^s) over the whole buffer.
void forward_stage(fir_work_frame_t* x, int32_t m, const twiddle_table_t& w, int s) {
  const int32_t h = m >> (s + 1);
  for (int32_t g = 0; g < m; g += 2 * h)
    for (int32_t j = 0; j < h; ++j) {
      c2_t a = load(x[g + j]), b = load(x[g + j + h]);
      forward_butterfly(a, b, w(0u - (static_cast<uint32_t>(j) << s)));
      store(x[g + j], a);
      store(x[g + j + h], b);
    }
}

// Forward stages s and s + 1 on the four frames j, j + h/2, j + h, j + 3h/2 of a group of 2h.
inline void forward_quad(c2_t& a, c2_t& b, c2_t& c, c2_t& d, const twiddle_table_t& w, int s, uint32_t j,
                         uint32_t half) {
  forward_butterfly(a, c, w(0u - (j << s)));
  forward_butterfly(b, d, w(0u - ((j + half) << s)));
  const c2_t w2 = w(0u - (j << (s + 1)));
  forward_butterfly(a, b, w2);
  forward_butterfly(c, d, w2);
}

void forward_stage_pair(fir_work_frame_t* x, int32_t m, const twiddle_table_t& w, int s) {
  const int32_t h = m >> (s + 1), q = h / 2;
  for (int32_t g = 0; g < m; g += 2 * h)
    for (int32_t j = 0; j < q; ++j) {
      fir_work_frame_t* f = x + g + j;
      c2_t a = load(f[0]), b = load(f[q]), c = load(f[h]), d = load(f[h + q]);
      forward_quad(a, b, c, d, w, s, static_cast<uint32_t>(j), static_cast<uint32_t>(q));
      store(f[0], a), store(f[q], b), store(f[h], c), store(f[h + q], d);
    }
}

// Inverse stages of span h and 2h on the frames j, j + h, j + 2h, j + 3h of a group of 4h; the stage of
// span h uses twiddle index +j 2^s.
inline void inverse_quad(c2_t& a, c2_t& b, c2_t& c, c2_t& d, const twiddle_table_t& w, int s, uint32_t j,
                         uint32_t h) {
  const c2_t w1 = w(j << s);
  inverse_butterfly(a, b, w1);
  inverse_butterfly(c, d, w1);
  inverse_butterfly(a, c, w(j << (s - 1)));
  inverse_butterfly(b, d, w((j + h) << (s - 1)));
}

void inverse_stage_pair(fir_work_frame_t* x, int32_t m, const twiddle_table_t& w, int32_t h, int s) {
  for (int32_t g = 0; g < m; g += 4 * h)
    for (int32_t j = 0; j < h; ++j) {
      fir_work_frame_t* f = x + g + j;
      c2_t a = load(f[0]), b = load(f[h]), c = load(f[2 * h]), d = load(f[3 * h]);
      inverse_quad(a, b, c, d, w, s, static_cast<uint32_t>(j), static_cast<uint32_t>(h));
      store(f[0], a), store(f[h], b), store(f[2 * h], c), store(f[3 * h], d);
    }
}

// The last inverse stage (span m/2, twiddle index +j).
void inverse_last_stage(fir_work_frame_t* x, int32_t m, const twiddle_table_t& w) {
  const int32_t h = m / 2;
  for (int32_t j = 0; j < h; ++j) {
    c2_t a = load(x[j]), b = load(x[j + h]);
    inverse_butterfly(a, b, w(static_cast<uint32_t>(j)));
    store(x[j], a);
    store(x[j + h], b);
  }
}

// The innermost forward stage pair (spans 2 and 1), the product with the spectrum and the first inverse
// stage pair (spans 1 and 2), four neighbouring frames at a time; m >= 4.
void innermost_pass(fir_work_frame_t* x, int32_t m, const twiddle_table_t& w, int bits,
                    const fir_work_frame_t* spectrum) {
  for (int32_t g = 0; g < m; g += 4) {
    c2_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = load(x[g + i]);
    forward_quad(v[0], v[1], v[2], v[3], w, bits - 2, 0, 1);
    for (int i = 0; i < 4; ++i) v[i] = mul(v[i], load(spectrum[g + i]));
    inverse_quad(v[0], v[1], v[2], v[3], w, bits - 1, 0, 1);
    for (int i = 0; i < 4; ++i) store(x[g + i], v[i]);
  }
}

// The two transforms of length h = M/2 in the lanes: forward by decimation in frequency (stage s of span
// h / 2^(s+1) with twiddle index -j 2^s), the product with the spectrum, and the inverse by decimation in
// time (the stage of span g with twiddle index +j h / 2g). An odd stage count leaves the outermost stage
// of each transform on its own.
void filter_halves(fir_work_frame_t* x, int32_t h, const twiddle_table_t& w, const fir_work_frame_t* spectrum) {
  if (h < 4) {  // h = 2: one stage each way
    forward_stage(x, h, w, 0);
    for (int32_t k = 0; k < h; ++k) store(x[k], mul(load(x[k]), load(spectrum[k])));
    inverse_last_stage(x, h, w);
    return;
  }
  int bits = 0;
  while ((1 << bits) < h) ++bits;
  int s = 0;
  if (bits % 2) forward_stage(x, h, w, s++);
  for (; s < bits - 2; s += 2) forward_stage_pair(x, h, w, s);
  innermost_pass(x, h, w, bits, spectrum);
  int32_t g = 4;
  for (s = bits - 3; g * 4 <= h; g *= 4, s -= 2) inverse_stage_pair(x, h, w, g, s);
  if (g < h) inverse_last_stage(x, h, w);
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

void fir_way_t::set_block_spectrum() {
  // Bin position p of the even bins' transform is position p of the whole one in bit-reversed order, and
  // the odd bins' is position p + M/2.
  const int32_t h = fft_size / 2;
  block_spectrum.grow(h);
  for (int32_t p = 0; p < h; ++p)
    block_spectrum[p] = fir_work_frame_t{{spectrum[p].real(), spectrum[p + h].real()},
                                         {spectrum[p].imag(), spectrum[p + h].imag()}};
}

void fir_way_t::filter_block(const fir_frame_t* in, int32_t b, fir_frame_t* out, int32_t overlap) {
  const int32_t m = fft_size, h = m / 2;
  fir_work_frame_t* x = work.data();
  const twiddle_table_t whole(twiddles.data(), m, 0);
  // The first forward stage: frames j and j + h of the block (zero past b) into the two lanes of frame j.
  const __m128d zero = _mm_setzero_pd();
  for (int32_t j = 0; j < h; ++j) {
    const __m128d a = j < b ? _mm_loadu_pd(&in[j].l) : zero, c = j + h < b ? _mm_loadu_pd(&in[j + h].l) : zero;
    const uint32_t t = 0u - static_cast<uint32_t>(j);
    const __m128d top = _mm_add_pd(a, c), bottom = mul_one(_mm_sub_pd(a, c), whole.cos(t), whole.sin(t));
    _mm_store_pd(x[j].re, _mm_unpacklo_pd(top, bottom));
    _mm_store_pd(x[j].im, _mm_unpackhi_pd(top, bottom));
  }
  filter_halves(x, h, twiddle_table_t(twiddles.data(), m, 1), block_spectrum.data());
  // The last inverse stage into the output: frame j of the result from lane 0 plus the twiddled lane 1,
  // frame j + h from their difference. Real parts are left, imaginary parts right.
  for (int32_t j = 0; j < h; ++j) {
    const __m128d re = _mm_load_pd(x[j].re), im = _mm_load_pd(x[j].im);
    const __m128d top = _mm_unpacklo_pd(re, im);
    const __m128d v = mul_one(_mm_unpackhi_pd(re, im), whole.cos(static_cast<uint32_t>(j)),
                              whole.sin(static_cast<uint32_t>(j)));
    const __m128d y0 = _mm_add_pd(top, v), y1 = _mm_sub_pd(top, v);
    // The first `overlap` frames add to the previous block's tail.
    _mm_storeu_pd(&out[j].l, j < overlap ? _mm_add_pd(_mm_loadu_pd(&out[j].l), y0) : y0);
    _mm_storeu_pd(&out[j + h].l, j + h < overlap ? _mm_add_pd(_mm_loadu_pd(&out[j + h].l), y1) : y1);
  }
}

}  // namespace g_t
