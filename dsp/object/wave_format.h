// The DSP object's formats: the internal stereo 32-bit format, the output format a profile asks for, and
// owned copies of the formats callers declare; any thread.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <cstdint>
#include <vector>

namespace g_t {

// An owned WAVEFORMATEX or WAVEFORMATEXTENSIBLE, as its bytes (18 + cbSize).
using wave_format_t = std::vector<uint8_t>;

inline const WAVEFORMATEX* as_format(const wave_format_t& f) {
  return f.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(f.data());
}

// A copy of the 18 + cbSize bytes the caller declares.
wave_format_t copy_format(const WAVEFORMATEX* f);
// True when `held` is a format with the same cbSize and the same 18 + cbSize bytes as `f`.
bool same_format(const wave_format_t& held, const WAVEFORMATEX* f);

// 1 + the highest enabled output channel (0 when none is enabled).
int32_t out_channel_count(const uint32_t (&mask)[8]);

// Whether samples are IEEE floats: tag 3, or WAVE_FORMAT_EXTENSIBLE with the float subformat.
bool is_float_format(const WAVEFORMATEX* f);

// A plain integer PCM format (WAVEFORMATEX, tag 1, cbSize 0).
WAVEFORMATEX make_pcm_format(uint32_t channels, uint32_t rate, uint32_t bits);

// Stereo signed 32-bit PCM at `rate`: WAVEFORMATEXTENSIBLE, channel mask 3.
wave_format_t make_internal_format(uint32_t rate);

// Integer PCM with `out_channel_count(mask)` channels at `rate` and `bits`: a plain WAVEFORMATEX for up to
// two channels, else WAVEFORMATEXTENSIBLE whose mask holds the speaker bits of the enabled channels only.
wave_format_t make_out_format(const uint32_t (&mask)[8], uint32_t rate, uint32_t bits);

}  // namespace g_t
