// A converter that passes stereo 32-bit PCM at the internal rate through unchanged: the DSP object's
// stand-in for the system resampler where its numerics or its cost would blur a measurement. Any thread.
#pragma once
#include <memory>

#include "dsp/object/transform.h"

namespace g_t {

class identity_converter_t final : public pcm_converter_t {
 public:
  // Accepts only what needs no conversion: stereo 32-bit in and out at one rate.
  bool set_types(const WAVEFORMATEX* in, const WAVEFORMATEX* out) override {
    return in->nChannels == 2 && in->wBitsPerSample == 32 && out->nChannels == 2 && out->wBitsPerSample == 32 &&
           in->nSamplesPerSec == out->nSamplesPerSec;
  }
  void process(const void* data, uint32_t bytes, std::vector<uint8_t>& out) override {
    const auto* p = static_cast<const uint8_t*>(data);
    out.assign(p, p + bytes / 8 * 8);
  }
};

inline std::unique_ptr<pcm_converter_t> make_identity_converter() { return std::make_unique<identity_converter_t>(); }

}  // namespace g_t
