// FFT overlap-add convolution of one FIR way over the shared history; core-pool thread. The output has
// been grown for the block beforehand, so nothing is allocated here.
#include "dsp/fir/fir_way.h"

namespace g_t {

void fir_way_t::convolve() {
  const int32_t m = fft_size;
  const int32_t l = kernel_length;
  const int32_t b = m - l + 1;  // new frames per FFT block
  while (produced < want) {
    output.grow(produced + m);
    if (!derived) filter_block(history->data() + in_pos, b, output.data() + produced, l - 1);
    produced += b;
    in_pos += b;
  }
}

}  // namespace g_t
