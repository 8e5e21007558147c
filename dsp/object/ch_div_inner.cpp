// Life cycle, profile changes, formats and status text of the DSP object; on the caller's threads under
// the DSP lock.
#include "dsp/object/ch_div_inner.h"

#include <cwchar>

#include "core/base/cs.h"
#include "dsp/object/profile_checks.h"

namespace g_t {

// Keeps the profile and the stream formats, and tracks which filters must be designed again.
// set_params and set_in_format clear design_ready and xover_ready, and latency_frames designs
// whatever is not ready. update_formats derives the output and internal formats from the stored
// profile, so it follows set_params. The converter needs both the input and the internal format,
// so whichever of update_formats and set_in_format supplies the second one builds it.
ch_div_inner_t::ch_div_inner_t(converter_factory_t converter, int32_t pool_workers)
    : make_converter(std::move(converter)),
      core_pool(pool_workers),
      band_workers(&params, used_pairs) {
  set_x87_environment();
  ::InitializeCriticalSection(&lock);
  // Identity routing until design loads the profile's matrix.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) mix_matrix[r][c] = float80_t(r == c ? 1 : 0);
  construct_fir();
}

ch_div_inner_t::~ch_div_inner_t() { ::DeleteCriticalSection(&lock); }

bool ch_div_inner_t::set_params(const ch_div_params_t& profile) {
  ch_div_params_t next = profile;
  // Done before the comparison, so that only differences left after the range correction count as
  // changes.
  bring_into_range(next);
  lock_t held(&lock);
  const profile_changes_t changes = compare_profiles(params, next, out_channels);
  // The first profile is stored even when the call returns false; a later one that needs another
  // format leaves params as they were.
  if (!changes.format || !params_taken) {
    params = next;
    params_taken = true;
  }
  if (changes.crossover) xover_ready = false;
  if (changes.design) design_ready = false;
  return !changes.format;
}

void ch_div_inner_t::update_formats() {
  lock_t held(&lock);
  out_channels = out_channel_count(params.mask);
  out_format = make_out_format(params.mask, params.out_samp, params.bits);
  wave_format_t internal = make_internal_format(params.out_samp);
  // The internal format is made from the output rate alone, so a new mask or bit depth keeps the
  // converter.
  if (internal != internal_format) {
    internal_format = std::move(internal);
    if (!in_format.empty()) {
      resampler = make_converter();
      converter_ok = resampler->set_types(as_format(in_format), as_format(internal_format));
    }
  }
}

void ch_div_inner_t::set_in_format(const WAVEFORMATEX* format) {
  lock_t held(&lock);
  // Repeating the current format keeps the converter and the designed filters.
  if (same_format(in_format, format)) return;
  in_format = copy_format(format);
  xover_ready = false;
  design_ready = false;
  // While the internal format is unknown the resampler stays null, and update_formats makes it
  // later.
  resampler.reset();
  if (!internal_format.empty()) {
    resampler = make_converter();
    converter_ok = resampler->set_types(as_format(in_format), as_format(internal_format));
  }
}

wave_format_t ch_div_inner_t::in_format_copy() {
  lock_t held(&lock);
  return in_format;
}

int32_t ch_div_inner_t::rate_factor() {
  lock_t held(&lock);
  if (in_format.empty() || internal_format.empty()) return 8;
  const uint64_t in = as_format(in_format)->nSamplesPerSec, out = as_format(internal_format)->nSamplesPerSec;
  if (in == 0) return 8;
  // Adding in - 1 rounds up: 44100 to 96000 gives 812099 / 44100 = 18, where the exact ratio is
  // 17.4. The 64-bit operands keep 8 * out from overflowing.
  const uint64_t factor = (8 * out + in - 1) / in;
  return factor < 1 ? 1 : factor > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(factor);
}

int32_t ch_div_inner_t::latency_frames() {
  lock_t held(&lock);
  if (internal_format.empty()) return 0;
  set_x87_environment();
  // design also sets the precision of the crossover sections, ahead of design_crossover, which
  // computes their coefficients.
  if (!design_ready) design();
  if (!xover_ready) design_crossover();
  int32_t frames = 0;
  // The pairs are delayed side by side, so the longest delay counts, not the sum.
  for (int32_t d : delays) frames = d > frames ? d : frames;
  if (params.filter_type == 0 || params.filter_type == 1) frames += fir_latency();
  return frames;
}

int64_t ch_div_inner_t::latency() {
  const int64_t frames = latency_frames();
  lock_t held(&lock);
  const int64_t rate = internal_format.empty() ? 0 : as_format(internal_format)->nSamplesPerSec;
  // 480 frames at 48000 Hz give 100000 units, which is 10 ms. Multiplying first keeps the fraction
  // of a second.
  return rate ? frames * 10'000'000 / rate : 0;
}

std::wstring ch_div_inner_t::get_info() {
  lock_t held(&lock);
  std::wstring text;
  wchar_t line[100];
  if (!in_format.empty()) {
    std::swprintf(line, 100, L"sampling rate: %d[Hz]\r\n", static_cast<int>(as_format(in_format)->nSamplesPerSec));
    text += line;
    std::swprintf(line, 100, L"drop frames: %d\r\n", static_cast<int>(dropped_frames));
    text += line;
    // Each report starts a new count, so a second reader sees only the drops since the first one's
    // call.
    dropped_frames = 0;
  }
  if (!internal_format.empty() && (params.filter_type == 0 || params.filter_type == 1)) {
    // The band edges the FIR kernels realise: whole sample periods, multiples of 4 above 200.
    const double fs = static_cast<double>(as_format(internal_format)->nSamplesPerSec);
    // At 48000 Hz, 90 Hz gives 533 samples, cut to 532, so the edge shown is 48000 / 532, about
    // 90.2 Hz; 1000 Hz gives 48 and stays.
    auto period = [fs](double f) {
      int64_t k = static_cast<int64_t>(fs / f);
      k = k > 200 ? k / 4 * 4 : k;
      return k < 1 ? int64_t(1) : k;
    };
    for (uint32_t w = 0; w < params.ways && w < 4; ++w) {
      // a belongs to the low-pass, the upper edge of the way, and is therefore printed second.
      const int64_t a = period(params.lp_xover_f64[w]), b = period(params.hp_xover_f64[w]);
      std::swprintf(line, 100, L"%d ch: %.0f-%.0f[Hz]\r\n", static_cast<int>(w + 1), fs / double(b),
                    fs / double(a));
      text += line;
    }
  }
  return text;
}

}  // namespace g_t
