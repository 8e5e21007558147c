// Formats and sizes of the audio engine's devices. Any thread.
#include "ch_div/engine/engine_formats.h"

#include <cstring>

namespace g_t {

namespace {

// WAVEFORMATEXTENSIBLE sub-formats: 0000000x-0000-0010-8000-00aa00389b71 with x = 1 (PCM) or 3 (IEEE float).
constexpr GUID subformat_pcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID subformat_float = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// The bytes that follow the 18-byte base structure: 40 - 18 = 22.
constexpr WORD extensible_extra = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);

bool is_extensible(const WAVEFORMATEX* f) {
  // The tag alone is not enough: `cbSize` must also cover the extension, because extensible()
  // casts without checking and its callers read the fields behind the base.
  return f->wFormatTag == WAVE_FORMAT_EXTENSIBLE && f->cbSize >= extensible_extra;
}
WAVEFORMATEXTENSIBLE* extensible(WAVEFORMATEX* f) { return reinterpret_cast<WAVEFORMATEXTENSIBLE*>(f); }
const WAVEFORMATEXTENSIBLE* extensible(const WAVEFORMATEX* f) { return reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f); }

// Keeps the derived sizes in step with the container: stereo at 48000 Hz in 32 bits gives 8 bytes
// a frame and 384000 bytes a second. The valid bits of an extensible format are left alone, which
// open_exclusive() relies on.
void set_container(WAVEFORMATEX* f, WORD bits) {
  f->wBitsPerSample = bits;
  f->nBlockAlign = WORD(f->nChannels * bits / 8);
  f->nAvgBytesPerSec = f->nBlockAlign * f->nSamplesPerSec;
}

bool is_float(const WAVEFORMATEX* f) {
  if (f->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return true;
  return is_extensible(f) && extensible(f)->SubFormat == subformat_float;
}

// Speaker positions a plain format implies.
DWORD plain_channel_mask(WORD channels) {
  if (channels == 1) return SPEAKER_FRONT_CENTER;
  if (channels == 2) return SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
  return 0;
}

}  // namespace

bool rewrite_capture_format(WAVEFORMATEX* f) {
  if (f->wFormatTag == WAVE_FORMAT_PCM || f->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
    f->wFormatTag = WAVE_FORMAT_PCM;
  } else if (is_extensible(f)) {
    // Refused before the first write, so the caller's format is unchanged on false.
    if (extensible(f)->SubFormat != subformat_float) return false;
    extensible(f)->SubFormat = subformat_pcm;
    extensible(f)->Samples.wValidBitsPerSample = 32;
  } else {
    return false;
  }
  set_container(f, 32);
  return true;
}

wave_format_t shared_output_format(const WAVEFORMATEX* device_format) {
  if (!is_float(device_format)) return copy_format(device_format);
  // Starts zeroed at the full extensible size, since the source may be a plain format without the
  // extension's fields.
  wave_format_t out(sizeof(WAVEFORMATEXTENSIBLE), 0);
  auto* x = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(out.data());
  x->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  x->Format.nChannels = device_format->nChannels;
  x->Format.nSamplesPerSec = device_format->nSamplesPerSec;
  x->Format.cbSize = extensible_extra;
  set_container(&x->Format, 32);
  x->Samples.wValidBitsPerSample = 32;
  x->dwChannelMask =
      is_extensible(device_format) ? extensible(device_format)->dwChannelMask : plain_channel_mask(device_format->nChannels);
  x->SubFormat = subformat_pcm;
  return out;
}

wave_format_t device_format_from_property(const PROPVARIANT& value) {
  // 18 bytes reach through `cbSize`, which must be present before it can be read to learn the full
  // length.
  if (value.vt != VT_BLOB || !value.blob.pBlobData || value.blob.cbSize < 18) return {};
  WAVEFORMATEX head;
  std::memcpy(&head, value.blob.pBlobData, 18);
  // An extensible format with `cbSize` 22 needs 40 bytes. A longer blob is accepted, but what lies
  // beyond the format is not copied.
  if (value.blob.cbSize < 18u + head.cbSize) return {};
  return wave_format_t(value.blob.pBlobData, value.blob.pBlobData + 18 + head.cbSize);
}

bool open_exclusive(wave_format_t& format, const std::function<bool(const WAVEFORMATEX*)>& try_format) {
  // Points into the caller's buffer, so each change below shows in `format`. The steps alter
  // fields only and never resize it, which keeps the pointer valid.
  auto* f = reinterpret_cast<WAVEFORMATEX*>(format.data());
  if (try_format(f)) return true;
  auto valid_bits = [&] { return extensible(f)->Samples.wValidBitsPerSample; };
  // A 24-bit format with 24 valid bits is tried as 24, then 24 in 32. If that fails too, the next
  // test sees 32 with 24 valid and tries 24 again. A format that arrives as 24 in 32 skips this
  // step and takes only the next one.
  if (is_extensible(f) && f->wBitsPerSample == 24 && valid_bits() == 24) {
    set_container(f, 32);
    if (try_format(f)) return true;
  }
  if (is_extensible(f) && f->wBitsPerSample == 32 && valid_bits() == 24) {
    set_container(f, 24);
    if (try_format(f)) return true;
  }
  return false;
}

int64_t wasapi_buffer_duration(int buffer_ms) { return int64_t(buffer_ms) * 10000; }

uint32_t dsound_buffer_frames(uint32_t rate, int buffer_ms) {
  // In 64 bits: a high rate times a long buffer passes 2^32.
  uint64_t frames = uint64_t(rate) * uint64_t(buffer_ms < 0 ? 0 : buffer_ms) / 1000;
  // 44100 Hz for 25 ms gives 1102 whole frames, cut to 1100. A negative length counts as 0.
  return uint32_t(frames - frames % 4);
}

uint32_t dsound_buffer_bytes(const WAVEFORMATEX* format, int buffer_ms) {
  return uint32_t(uint64_t(dsound_buffer_frames(format->nSamplesPerSec, buffer_ms)) * format->nBlockAlign);
}

}  // namespace g_t
