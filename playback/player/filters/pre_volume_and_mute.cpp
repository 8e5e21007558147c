// The pre-volume filter's type check, low-pass design and per-sample work; the upstream's streaming
// thread, except CheckInputType (graph thread) and set_gain (main thread).
#include "playback/player/filters/pre_volume_and_mute.h"

#include <dshow.h>
#include <vfwmsgs.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "playback/dshow/media_type.h"

namespace g_t {

// Processes PCM audio in place: it silences the first 30 ms of stream time, corrects stereo whose
// channels have opposite polarity, and applies a gain that lowers itself when a sample would clip.
// CheckInputType has to store the format and design the low-pass for its sample rate before
// Transform handles samples. The filter history and the polarity count carry over from one buffer
// to the next, so the polarity decision does not depend on how the stream is cut into buffers.
const CLSID CLSID_pre_volume_and_mute = {0x89af3b81, 0xe648, 0x44b7, {0xbe, 0xf8, 0x02, 0x3b, 0x23, 0x0f, 0x03, 0x1a}};

namespace {

constexpr double pi = 3.14159265358979323846;

int32_t read_sample(const uint8_t* p, int32_t bytes) {
  switch (bytes) {
    case 2: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    // The three bytes go into the top of a 32-bit word, and the arithmetic shift back down extends
    // the sign: bytes 00 00 80 become 0x80000000 and then -8388608.
    case 3: return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                        static_cast<uint32_t>(p[2]) << 24) >> 8;
    default: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

void write_sample(uint8_t* p, int32_t bytes, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int32_t b = 0; b < bytes; ++b) p[b] = static_cast<uint8_t>(u >> (8 * b));
}

// Decaying filter history can reach subnormal values, which many processors handle far more
// slowly; zero is inaudibly different.
void flush_tiny(double& v) {
  if (std::fpclassify(v) == FP_SUBNORMAL) v = 0.0;
}

}  // namespace

pre_volume_and_mute_t::pre_volume_and_mute_t() : CTransInPlaceFilter(CLSID_pre_volume_and_mute, L"pre volume and mute") {
  design_low_pass(192000.0, 100.0, 0.5);
}

com_ptr_t<pre_volume_and_mute_t> pre_volume_and_mute_t::create() {
  com_ptr_t<pre_volume_and_mute_t> filter;
  filter.attach(new pre_volume_and_mute_t());
  return filter;
}

// Second-order low-pass coefficients, all divided by a0 so that the filter loop needs no division.
// Gain at 0 Hz is 1, so the outputs stay on the scale of the integer samples.
void pre_volume_and_mute_t::design_low_pass(double fs, double f, double q) {
  const double w0 = 2 * pi * f / fs;
  const double alpha = std::sin(w0) / (2 * q);
  const double a0 = 1 + alpha;
  b0_ = (1 - std::cos(w0)) / 2 / a0;
  b1_ = (1 - std::cos(w0)) / a0;
  b2_ = b0_;
  a1_ = -2 * std::cos(w0) / a0;
  a2_ = (1 - alpha) / a0;
}

HRESULT pre_volume_and_mute_t::CheckInputType(const AM_MEDIA_TYPE* mt) {
  const WAVEFORMATEX* f = pcm_wave_format(*mt);
  if (!f) return VFW_E_TYPE_NOT_ACCEPTED;
  // The first 16 bytes run through wBitsPerSample. cbSize is copied separately, and no extension
  // bytes after it are kept.
  std::memcpy(&format_, f, 16);
  format_.cbSize = f->cbSize;
  design_low_pass(static_cast<double>(format_.nSamplesPerSec), 1000.0, 0.7071067811865476);
  return S_OK;
}

HRESULT pre_volume_and_mute_t::Transform(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return S_OK;
  const long length = sample->GetActualDataLength();
  if (length <= 0) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  const bool has_start = SUCCEEDED(sample->GetTime(&start, &stop));
  process(data, static_cast<uint32_t>(length), has_start, start);
  return S_OK;
}

void pre_volume_and_mute_t::process(uint8_t* data, uint32_t bytes, bool has_start, REFERENCE_TIME start) {
  const int32_t channels = format_.nChannels, width = format_.wBitsPerSample / 8;
  if (channels <= 0 || width <= 0) return;
  const int64_t frames = int64_t(bytes) / width / channels;
  // This runs before the width is examined, so 8-bit audio gets its silent start too, although the
  // later steps skip it.
  if (has_start) keep_start_silent(data, frames, start);
  sample_range_t range;
  switch (format_.wBitsPerSample) {
    case 16: range = {2, -32768.0, 32767.0}; break;
    case 24: range = {3, -8388608.0, 8388607.0}; break;
    case 32: range = {4, -2147483648.0, 2147483647.0}; break;
    default: return;  // 8-bit and other widths are neither analysed nor changed
  }
  if (channels == 2) correct_polarity(data, frames, range);
  apply_gain(data, frames * channels, range);
}

void pre_volume_and_mute_t::keep_start_silent(uint8_t* data, int64_t frames, REFERENCE_TIME start) {
  const int64_t start_ms = start / 10'000;
  if (start_ms >= 30) return;
  // A buffer starting at 10 ms at 48,000 Hz has 20 ms left to silence, which is 20 * 48000 / 1000
  // = 960 frames. A shorter buffer is silenced whole, and the next one continues from its own
  // start time.
  int64_t silent = (30 - start_ms) * int64_t(format_.nSamplesPerSec) / 1000;
  if (silent > frames) silent = frames;
  if (silent <= 0) return;
  // 8-bit PCM is unsigned: its silence is 0x80, where a zero byte would be a full-scale step.
  const size_t n = static_cast<size_t>(silent) * format_.nChannels * (format_.wBitsPerSample / 8);
  std::memset(data, format_.wBitsPerSample == 8 ? 0x80 : 0, n);
}

void pre_volume_and_mute_t::correct_polarity(uint8_t* data, int64_t frames, const sample_range_t& range) {
  for (int c = 0; c < 2; ++c) {
    flush_tiny(x1_[c]), flush_tiny(x2_[c]), flush_tiny(y1_[c]), flush_tiny(y2_[c]);
  }
  // At 48,000 Hz the threshold is -96,000, so opposite-polarity frames must outnumber the others
  // by more than two seconds' worth, counted from zero, before inversion begins.
  const int64_t threshold = -2 * int64_t(format_.nSamplesPerSec);
  const int32_t w = range.bytes;
  for (int64_t k = 0; k < frames; ++k) {
    uint8_t* frame = data + k * 2 * w;
    const double in[2] = {double(read_sample(frame, w)), double(read_sample(frame + w, w))};
    double out[2];
    for (int c = 0; c < 2; ++c) {
      // The filter sees the samples as they arrived, before any inversion, so the count keeps
      // following the source and the correction stops once the count climbs back to the threshold.
      out[c] = b0_ * in[c] + b1_ * x1_[c] + b2_ * x2_[c] - a1_ * y1_[c] - a2_ * y2_[c];
      x2_[c] = x1_[c], x1_[c] = in[c];
      y2_[c] = y1_[c], y1_[c] = out[c];
    }
    // Frames where either low-passed channel is nearly silent leave the count alone. Otherwise
    // equal signs count up and opposite signs down: 500 and -480 give a sum of 20 against a
    // difference of 980, so the count drops.
    if (std::fabs(out[0]) >= 0.1 && std::fabs(out[1]) >= 0.1) {
      // Saturating, so that hours of one-sided content cannot wrap the count and flip the decision.
      if (std::fabs(out[0] + out[1]) >= std::fabs(out[0] - out[1])) {
        if (counter_ < std::numeric_limits<int32_t>::max()) ++counter_;
      } else if (counter_ > std::numeric_limits<int32_t>::min()) {
        --counter_;
      }
    }
    if (counter_ < threshold) {
      // Negating the lowest value overshoots the range by one: in 16 bits, -32768 becomes 32768
      // and is held at 32767.
      const double inverted = -in[1];
      write_sample(frame + w, w, static_cast<int32_t>(inverted > range.high ? range.high : inverted));
    }
  }
}

void pre_volume_and_mute_t::apply_gain(uint8_t* data, int64_t samples, const sample_range_t& range) {
  const double asked = gain();
  if (asked == 1.0) return;
  double g = asked;
  const int32_t w = range.bytes;
  for (int64_t i = 0; i < samples; ++i) {
    uint8_t* p = data + i * w;
    const double s = double(read_sample(p, w));
    const double product = s * g;
    double stored;
    // The gain falls to what just fits this sample and stays there for the rest of the buffer.
    // With gain 2, a 16-bit sample of 20000 would give 40000, so 32767 is stored and the gain
    // becomes about 1.638. The sample cannot be zero here, as its product would be zero, so the
    // division is defined.
    if (product >= range.high) {
      g = range.high / s;
      stored = range.high;
    } else if (product <= range.low) {
      g = range.low / s;
      stored = range.low;
    } else {
      stored = std::trunc(product);
    }
    write_sample(p, w, static_cast<int32_t>(stored));
  }
  // Stored only when lowered, so that a gain the main thread set meanwhile is not overwritten.
  if (g != asked) set_gain(g);
}

}  // namespace g_t
