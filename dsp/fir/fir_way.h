// One way of the FIR crossover: its linear-phase kernel and its FFT overlap-add convolution. Prepared on
// the caller's thread under the DSP lock; convolved by one core-pool thread per block.
#pragma once
#include <complex>
#include <cstdint>
#include <vector>

#include "dsp/fir/aligned_buffer.h"

struct ch_div_params_t;

namespace g_t {

// A stereo frame of the FIR path's history and outputs: left, right.
struct fir_frame_t {
  double l;
  double r;
};
// One frame of the FFT buffer, two complex values in two lanes: their real parts, then their imaginary
// parts.
struct alignas(16) fir_work_frame_t {
  double re[2];
  double im[2];
};
using fir_complex_t = std::complex<double>;

// The factor from a 32-bit sample to the FIR path's doubles (1/2147483647 written to 12 digits).
constexpr double fir_sample_scale = 4.65661287524e-10;

// The longest half kernel the period rule hands out: guards against edges at or near 0 Hz, whose
// kernels would not fit in memory.
constexpr int64_t fir_max_period = 65536;

// The band edge f quantised to a whole period at rate fs: K = fs / f truncated, and above 200 rounded
// down to a multiple of four. The realised edge is fs / K. A frequency that is not positive, or lower
// than fs / fir_max_period, gives fir_max_period.
int64_t fir_period(double f, double fs);

// The spline low-pass shape s(t), t >= 0: s(0) = 1, zeros at t = 1 and t >= 2.
double fir_spline(double t);

// The profile's number of ways, limited to the four the arrays hold.
int32_t fir_way_count(const ch_div_params_t& params);

// In-place forward radix-2 FFT (decimation in frequency, natural order in and out, unscaled); n is a
// power of two.
void fft(fir_complex_t* data, int32_t n);

// Puts a kernel spectrum into the form the block transforms use: scaled by 1 / its length (exact, a power
// of two) and in bit-reversed order.
void order_for_blocks(std::vector<fir_complex_t>& spectrum);

struct fir_way_t {
  fir_way_t(int32_t way_index, const ch_div_params_t* profile, const aligned_buffer_t<fir_frame_t>* input);
  fir_way_t(const fir_way_t&) = delete;
  fir_way_t& operator=(const fir_way_t&) = delete;

  // Designs the kernel for rate fs from the profile: kernel length, FFT size, spectrum, twiddles; clears
  // the buffers and restarts the read position at the kernel's centre.
  void prepare(double fs);
  // Runs FFT blocks over the history until `produced` reaches `want`.
  void convolve();

  // The way's kernel spectrum for FFT size m (also clears the buffers).
  std::vector<fir_complex_t> make_spectrum(int32_t m);
  // Spectra of way v's low-pass and high-pass kernels, centred at their half length.
  std::vector<fir_complex_t> low_pass_spectrum(int32_t v, int32_t m) const {
    return side_spectrum(v, m, false);
  }
  std::vector<fir_complex_t> high_pass_spectrum(int32_t v, int32_t m) const {
    return side_spectrum(v, m, true);
  }
  std::vector<fir_complex_t> side_spectrum(int32_t v, int32_t m, bool high) const;
  // The last way whose low-pass this way's kernel carries through links (the way itself when none).
  int32_t chain_end() const;
  // Filters one FFT block: `b` frames of `in` (zeros after them up to `fft_size`) convolved with the kernel
  // through the forward transform, whose bins stay in bit-reversed order, the product with the spectrum,
  // and the inverse transform back to natural order (unscaled: the spectrum holds the 1 / fft_size). The
  // result's `fft_size` frames go to `out`, the first `overlap` of them added to what is there.
  void filter_block(const fir_frame_t* in, int32_t b, fir_frame_t* out, int32_t overlap);
  // `block_spectrum` from `spectrum`.
  void set_block_spectrum();

  bool derived = false;  // formed as the history minus the next way's output, without convolving
  int32_t way;
  const ch_div_params_t* params;
  const aligned_buffer_t<fir_frame_t>* history;
  double fs = 0.0;
  int32_t in_pos = 0;    // history frame of the next FFT block
  int32_t produced = 0;  // valid frames in `output`
  int32_t want = 0;      // frames the current block needs
  int32_t kernel_length = 1;
  int32_t fft_size = 1;
  aligned_buffer_t<fir_work_frame_t> work;  // the block's transforms of length fft_size / 2 in two lanes
  aligned_buffer_t<fir_frame_t> output;
  std::vector<fir_complex_t> spectrum;  // the kernel's FFT / fft_size, bins in bit-reversed order
  // `spectrum` laid out as `work`: positions p and p + fft_size / 2 in the two lanes of frame p.
  aligned_buffer_t<fir_work_frame_t> block_spectrum;
  std::vector<double> twiddles;         // sin(2 pi k / fft_size)
};

}  // namespace g_t
