// The DSP object's formats; any thread.
#include "dsp/object/wave_format.h"

#include <cstring>

namespace g_t {

namespace {

// Speaker bits of output channels 0..7 (front pair, centre and bass, back pair, side pair).
// Integer PCM as a WAVEFORMATEXTENSIBLE subformat: 00000001-0000-0010-8000-00aa00389b71.
constexpr GUID subformat_pcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// IEEE float samples as a WAVEFORMATEXTENSIBLE subformat: 00000003-0000-0010-8000-00aa00389b71.
constexpr GUID subformat_float = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The bits skip 0x40, 0x80 and 0x100, so a channel's bit can't be had by shifting 1 by its number.
constexpr uint32_t speaker_bit[8] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x200, 0x400};

wave_format_t make_pcm(uint32_t channels, uint32_t rate, uint32_t bits, bool extensible, uint32_t mask) {
  wave_format_t bytes(extensible ? sizeof(WAVEFORMATEXTENSIBLE) : sizeof(WAVEFORMATEX), 0);
  auto* f = reinterpret_cast<WAVEFORMATEX*>(bytes.data());
  f->wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
  f->nChannels = static_cast<WORD>(channels);
  f->nSamplesPerSec = rate;
  f->wBitsPerSample = static_cast<WORD>(bits);
  // Bytes per frame. Stereo 24-bit at 48000 gives 2 * 24 / 8 = 6 here and 6 * 48000 = 288000 bytes
  // a second below.
  f->nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f->nAvgBytesPerSec = f->nBlockAlign * rate;
  // WAVEFORMATEXTENSIBLE has 22 bytes beyond the 18 of WAVEFORMATEX, so the vector's size is 18 +
  // cbSize in both layouts.
  f->cbSize = extensible ? 22 : 0;
  if (extensible) {
    auto* x = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(bytes.data());
    x->Samples.wValidBitsPerSample = static_cast<WORD>(bits);
    x->dwChannelMask = mask;
    x->SubFormat = subformat_pcm;
  }
  return bytes;
}

}  // namespace

wave_format_t copy_format(const WAVEFORMATEX* f) {
  const auto* p = reinterpret_cast<const uint8_t*>(f);
  return wave_format_t(p, p + 18 + f->cbSize);
}

bool same_format(const wave_format_t& held, const WAVEFORMATEX* f) {
  if (held.empty()) return false;
  // Compared first because `held` has just 18 + its own cbSize bytes: with a longer `f`, memcmp
  // would read past its end.
  if (as_format(held)->cbSize != f->cbSize) return false;
  return std::memcmp(held.data(), f, 18 + f->cbSize) == 0;
}

bool is_float_format(const WAVEFORMATEX* f) {
  if (f->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return true;
  // With fewer than 22 extra bytes the structure ends before SubFormat does, so the cast below
  // would read beyond it.
  if (f->wFormatTag != WAVE_FORMAT_EXTENSIBLE || f->cbSize < 22) return false;
  return IsEqualGUID(reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f)->SubFormat, subformat_float);
}

int32_t out_channel_count(const uint32_t (&mask)[8]) {
  // Disabled channels below the highest enabled one still count: with just 0 and 5 set the result
  // is 6.
  for (int32_t c = 7; c >= 0; --c)
    if (mask[c]) return c + 1;
  return 0;
}

WAVEFORMATEX make_pcm_format(uint32_t channels, uint32_t rate, uint32_t bits) {
  WAVEFORMATEX f;
  std::memcpy(&f, make_pcm(channels, rate, bits, false, 0).data(), sizeof f);
  return f;
}

wave_format_t make_internal_format(uint32_t rate) { return make_pcm(2, rate, 32, true, 3); }

wave_format_t make_out_format(const uint32_t (&mask)[8], uint32_t rate, uint32_t bits) {
  const int32_t channels = out_channel_count(mask);
  uint32_t speakers = 0;
  for (int32_t c = 0; c < 8; ++c)
    if (mask[c]) speakers |= speaker_bit[c];
  // Channels 0 to 5 enabled give 6 channels and mask 0x3F. For up to two channels make_pcm ignores
  // `speakers`.
  return make_pcm(channels, rate, bits, channels > 2, speakers);
}

}  // namespace g_t
