// FFT overlap-add convolution of one FIR way over the shared history; core-pool thread. The output has
// been grown for the block beforehand, so nothing is allocated here.
#include "dsp/fir_way.h"

#include <emmintrin.h>

namespace g_t {

void fir_way_t::convolve() {
  const int32_t m = fft_size;
  const int32_t l = kernel_length;
  const int32_t b = m - l + 1;  // new frames per FFT block
  while (produced < want) {
    output.grow(produced + m);
    if (!derived) {
      const fir_frame_t* in = history->data() + in_pos;
      for (int32_t k = 0; k < b; ++k) work[k] = fir_work_frame_t{{in[k].l, in[k].r}, {0.0, 0.0}};
      for (int32_t k = b; k < m; ++k) work[k] = fir_work_frame_t{};
      fft_forward2();
      for (int32_t k = 0; k < m; ++k) {
        const __m128d sr = _mm_set1_pd(spectrum[k].real()), si = _mm_set1_pd(spectrum[k].imag());
        const __m128d xr = _mm_load_pd(work[k].re), xi = _mm_load_pd(work[k].im);
        _mm_store_pd(work[k].re, _mm_sub_pd(_mm_mul_pd(xr, sr), _mm_mul_pd(xi, si)));
        _mm_store_pd(work[k].im, _mm_add_pd(_mm_mul_pd(xr, si), _mm_mul_pd(xi, sr)));
      }
      fft_inverse2();
      // The first l - 1 frames overlap the previous block's tail; the rest are new.
      fir_frame_t* out = output.data() + produced;
      for (int32_t i = 0; i < l - 1; ++i) out[i].l += work[i].re[0], out[i].r += work[i].re[1];
      for (int32_t i = l - 1; i < m; ++i) out[i] = fir_frame_t{work[i].re[0], work[i].re[1]};
    }
    produced += b;
    in_pos += b;
  }
}

}  // namespace g_t
