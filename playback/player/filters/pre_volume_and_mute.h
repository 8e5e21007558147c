// "pre volume and mute": the in-place filter every playback graph holds before its audio renderer. It
// keeps the first 30 ms of a stream silent, inverts the right channel of a stereo source that has been
// mostly out of phase below 1 kHz, and applies the pre-volume gain, lowering it for good where a sample
// would clip. Transforms on the upstream's streaming thread; the gain is set from the main thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "core/base/com_ptr.h"
#include "playback/dshow/trans_in_place_filter.h"

namespace g_t {

// {89AF3B81-E648-44B7-BEF8-023B230F031A}
extern const CLSID CLSID_pre_volume_and_mute;

class alignas(16) pre_volume_and_mute_t : public CTransInPlaceFilter {
 public:
  // A new filter with gain 1.0 and one reference, owned by the caller.
  static com_ptr_t<pre_volume_and_mute_t> create();

  // Audio PCM with a WAVEFORMATEX of at least 18 bytes; keeps the format and designs the analysis
  // low-pass for its rate.
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mt) override;
  HRESULT Transform(IMediaSample* sample) override;

  // Transform's work on one buffer of the accepted format; `start` is the buffer's start time when
  // `has_start` (100 ns units).
  void process(uint8_t* data, uint32_t bytes, bool has_start, REFERENCE_TIME start);

  void set_gain(double gain) { gain_.store(gain, std::memory_order_relaxed); }
  double gain() const { return gain_.load(std::memory_order_relaxed); }
  // Net count of low-frequency frames that looked in phase (up) or out of phase (down); saturates.
  int32_t polarity_counter() const { return counter_; }
  void set_polarity_counter(int32_t value) { counter_ = value; }

 private:
  pre_volume_and_mute_t();

  // Bytes per sample and the integer range of the widths the analysis and the gain work on.
  struct sample_range_t {
    int32_t bytes;
    double low, high;
  };

  // The second-order low-pass of the polarity analysis (audio-EQ-cookbook form).
  void design_low_pass(double fs, double f, double q);
  void keep_start_silent(uint8_t* data, int64_t frames, REFERENCE_TIME start);
  void correct_polarity(uint8_t* data, int64_t frames, const sample_range_t& range);
  void apply_gain(uint8_t* data, int64_t samples, const sample_range_t& range);

  std::atomic<double> gain_{1.0};
  // The accepted format's first 16 bytes (tag, channels, rate, bytes per second, block align, bits)
  // and its cbSize.
  WAVEFORMATEX format_ = {};
  int32_t counter_ = 0;
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_[2] = {}, x2_[2] = {}, y1_[2] = {}, y2_[2] = {};
};

}  // namespace g_t
