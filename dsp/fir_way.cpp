// FFT overlap-add convolution of one FIR way over the shared history; core-pool thread. The output has
// been grown for the block beforehand, so nothing is allocated here.
#include "dsp/fir_way.h"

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
      filter_block();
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
