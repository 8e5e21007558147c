// Design of one FIR way: links to the next ways, kernel length, FFT size and the way's whole spectrum;
// caller's thread under the DSP lock.
#include "core/settings/ch_div_params.h"
#include "dsp/fir/fir_way.h"

namespace g_t {

namespace {

constexpr double two_pi = 6.283185307179586;

// Multiplies s by t element by element.
void multiply(std::vector<fir_complex_t>& s, const std::vector<fir_complex_t>& t) {
  for (size_t k = 0; k < s.size(); ++k) {
    const fir_complex_t a = s[k], b = t[k];
    s[k] =
        fir_complex_t(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
  }
}

}  // namespace

fir_way_t::fir_way_t(int32_t way_index, const ch_div_params_t* profile,
                     const aligned_buffer_t<fir_frame_t>* input)
    : way(way_index), params(profile), history(input) {}

// A link carries way j + 1's low-pass down into way j when way j + 1 is a full band starting exactly
// where way j ends, and the link above way j + 1 is set too (or there is none).
int32_t fir_way_t::chain_end() const {
  const ch_div_params_t& p = *params;
  const int32_t ways = fir_way_count(p);
  int32_t j = way;
  while (j < ways - 1 && p.lp_enable[j] && p.hp_enable[j + 1] && p.lp_enable[j + 1] &&
         p.lp_xover_f64[j] == p.hp_xover_f64[j + 1] && p.link[j] && (j + 1 >= 3 || p.link[j + 1]))
    ++j;
  return j;
}

void fir_way_t::prepare(double rate) {
  fs = rate;
  const ch_div_params_t& p = *params;
  int64_t length = 1;
  for (int32_t j = way + 1; j <= chain_end(); ++j) length += 2 * fir_period(p.lp_xover_f64[j], fs);
  if (p.lp_enable[way]) length += 2 * fir_period(p.lp_xover_f64[way], fs);
  if (p.hp_enable[way]) length += 2 * fir_period(p.hp_xover_f64[way], fs);
  kernel_length = static_cast<int32_t>(length);
  int32_t pow2 = 1;
  while (pow2 < kernel_length) pow2 *= 2;
  fft_size = 4 * pow2;
  twiddles.resize(fft_size);
  for (int32_t k = 0; k < fft_size; ++k) twiddles[k] = std::sin(k * two_pi / fft_size);
  spectrum = make_spectrum(fft_size);
  order_for_blocks(spectrum);
  set_block_spectrum();
  produced = 0;
  in_pos = (kernel_length - 1) / 2;
}

std::vector<fir_complex_t> fir_way_t::make_spectrum(int32_t m) {
  std::vector<fir_complex_t> s = high_pass_spectrum(way, m);
  if (!derived)
    for (int32_t j = way + 1; j <= chain_end(); ++j) multiply(s, low_pass_spectrum(j, m));
  multiply(s, low_pass_spectrum(way, m));
  work.grow(m);
  work.clear();
  output.clear();
  return s;
}

}  // namespace g_t
