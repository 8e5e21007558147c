// The system resampler behind `transform_t`: media types, buffers, feeding and draining; on the thread
// that uses the object.
#include "dsp/object/transform.h"

#include <mfapi.h>
#include <mferror.h>
#include <mftransform.h>
#include <wmcodecdsp.h>

#include <algorithm>
#include <cstring>

#include "core/base/trace.h"
#include "dsp/object/wave_format.h"

namespace g_t {

namespace {

// Feeds PCM blocks to the system resampler and collects what it gives back. set_types must succeed
// first: it describes both formats to the resampler, records how the input has to be reshaped, and
// allocates one input and one output sample that are reused for all chunks. process then widens
// packed 24-bit input, doubles mono to stereo, and hands the bytes on to be fed in chunks, with
// the output drained after each one.
constexpr uint32_t in_chunk_frames = 256;
constexpr uint32_t out_chunk_frames = 64;

}  // namespace

transform_t::transform_t() {
  TRACE(SUCCEEDED(::CoCreateInstance(CLSID_CResamplerMediaObject, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IMFTransform, (void**)mf_transform.put_void())));
  if (SUCCEEDED(mf_transform.query(props))) props->SetHalfFilterLength(60);
}

transform_t::~transform_t() {
  mf_transform.reset();
  props.reset();
  in_buffer.reset();
  in_sample.reset();
  out_buffer.reset();
  out_sample.reset();
}

std::unique_ptr<pcm_converter_t> make_transform() { return std::make_unique<transform_t>(); }

// Besides building the media type it fills in the layout fields for its side, which size the
// buffers in set_types and steer the reshaping in process.
com_ptr_t<IMFMediaType> transform_t::make_media_type(const WAVEFORMATEX* f, bool is_input) {
  uint32_t channels = f->nChannels, rate = f->nSamplesPerSec, align = f->nBlockAlign;
  uint32_t avg = f->nAvgBytesPerSec, bits = f->wBitsPerSample;
  const bool is_float = is_float_format(f);
  const bool is_24 = bits == 24 && !is_float;
  // Packed 24-bit integers are declared as 32-bit containers: stereo at 48000 Hz becomes 8 bytes a
  // frame and 384000 bytes a second.
  if (is_24) {
    bits = 32;
    align = channels * 4;
    avg = rate * channels * 4;
  }
  (is_input ? in_is_24 : out_is_24) = is_24;
  if (is_input) {
    // Mono input is declared as stereo, to match the doubling in process. This uses the width
    // after widening, so a 24-bit mono frame becomes 8 bytes.
    in_is_mono = channels == 1;
    if (in_is_mono) {
      channels = 2;
      align = 2 * bits / 8;
      avg = align * rate;
    }
    in_channels = channels;
    in_container_bits = bits;
    in_frame_size = bits / 8 * channels;
    in_buffer_size = in_frame_size * in_chunk_frames;
  } else {
    out_frame_size = f->wBitsPerSample / 8 * f->nChannels;
    out_buffer_size = out_frame_size * out_chunk_frames;
  }
  // 22 is the size of the fields WAVEFORMATEXTENSIBLE adds; with a smaller cbSize they are not
  // there to be read through x.
  const bool extensible = f->wFormatTag == WAVE_FORMAT_EXTENSIBLE && f->cbSize >= 22;
  const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f);
  com_ptr_t<IMFMediaType> t;
  TRACE(SUCCEEDED(::MFCreateMediaType(t.put())));
  t->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  t->SetGUID(MF_MT_SUBTYPE, is_float ? MFAudioFormat_Float : MFAudioFormat_PCM);
  t->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, channels);
  t->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, rate);
  t->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, align);
  t->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, avg);
  t->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, bits);
  t->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, 1);
  t->SetUINT32(MF_MT_AUDIO_CHANNEL_MASK, extensible ? x->dwChannelMask : 3);
  // Taken from the caller's format and not from the widened width, so 24-bit samples in 32-bit
  // containers still count as 24 valid bits.
  t->SetUINT32(MF_MT_AUDIO_VALID_BITS_PER_SAMPLE, extensible ? x->Samples.wValidBitsPerSample : f->wBitsPerSample);
  return t;
}

bool transform_t::set_types(const WAVEFORMATEX* in, const WAVEFORMATEX* out) {
  com_ptr_t<IMFMediaType> in_type = make_media_type(in, true);
  com_ptr_t<IMFMediaType> out_type = make_media_type(out, false);
  if (FAILED(mf_transform->SetInputType(0, in_type.get(), 0))) return false;
  if (FAILED(mf_transform->SetOutputType(0, out_type.get(), 0))) return false;
  // Drops whatever the resampler still holds from an earlier stream before the new one is
  // announced.
  mf_transform->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0);
  mf_transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0);
  mf_transform->ProcessMessage(MFT_MESSAGE_NOTIFY_START_OF_STREAM, 0);
  // The buffers are made anew because their sizes follow from the formats just set.
  in_sample.reset();
  in_buffer.reset();
  ::MFCreateMemoryBuffer(in_buffer_size, in_buffer.put());
  ::MFCreateSample(in_sample.put());
  if (in_sample && in_buffer) in_sample->AddBuffer(in_buffer.get());
  out_sample.reset();
  out_buffer.reset();
  ::MFCreateMemoryBuffer(out_buffer_size, out_buffer.put());
  ::MFCreateSample(out_sample.put());
  if (out_sample && out_buffer) out_sample->AddBuffer(out_buffer.get());
  return in_buffer && in_sample && out_buffer && out_sample;
}

void transform_t::process(const void* data, uint32_t bytes, std::vector<uint8_t>& out) {
  out.clear();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (bytes == 0 || !in_buffer) return;
  // The zero goes into the lowest byte, so 0x123456 becomes 0x12345600 and keeps its sign and its
  // level relative to full scale. A trailing incomplete sample is dropped.
  if (in_is_24) {
    // Packed 24-bit samples into the upper three bytes of 32-bit containers.
    const uint32_t n = bytes / 3;
    widened_.resize(size_t(n) * 4);
    for (uint32_t i = 0; i < n; ++i) {
      widened_[4 * i] = 0;
      std::memcpy(&widened_[4 * i + 1], p + 3 * i, 3);
    }
    p = widened_.data();
    bytes = n * 4;
  }
  // Has to follow the widening: in_container_bits is already 32 for 24-bit input, so the samples
  // copied here must be 4 bytes wide.
  if (in_is_mono) {
    const uint32_t size = in_container_bits / 8;
    const uint32_t n = size ? bytes / size : 0;
    doubled_.resize(size_t(n) * 2 * size);
    for (uint32_t i = 0; i < n; ++i) {
      std::memcpy(&doubled_[(2 * i) * size], p + i * size, size);
      std::memcpy(&doubled_[(2 * i + 1) * size], p + i * size, size);
    }
    p = doubled_.data();
    bytes = n * 2 * size;
  }
  feed_and_drain(p, bytes, out);
}

// Appends to out, which process has cleared, so the output of all chunks of a block ends up in one
// run.
void transform_t::feed_and_drain(const uint8_t* data, uint32_t bytes, std::vector<uint8_t>& out) {
  for (uint32_t offset = 0; offset < bytes;) {
    // The input buffer holds 256 frames. For 32-bit stereo that is 2048 bytes, so a block of 3840
    // bytes goes in as 2048 and 1792.
    const uint32_t chunk = std::min(bytes - offset, in_buffer_size);
    BYTE* dst = nullptr;
    if (SUCCEEDED(in_buffer->Lock(&dst, nullptr, nullptr))) {
      std::memcpy(dst, data + offset, chunk);
      in_buffer->Unlock();
    }
    // Tells the resampler how much of the buffer is filled; without it a short last chunk would
    // not be told from a full one.
    in_buffer->SetCurrentLength(chunk);
    mf_transform->ProcessInput(0, in_sample.get(), 0);
    // Drains until ProcessOutput fails, which is how the resampler normally reports that it needs
    // more input. The next chunk reuses the same input buffer, so the output is taken before it is
    // overwritten.
    for (;;) {
      // The output sample is reused as well, so its length is set back to empty before each call.
      out_buffer->SetCurrentLength(0);
      MFT_OUTPUT_DATA_BUFFER record{};
      record.pSample = out_sample.get();
      DWORD status = 0;
      if (FAILED(mf_transform->ProcessOutput(0, 1, &record, &status))) break;
      // Events returned with the output belong to the caller, which has to release them.
      if (record.pEvents) record.pEvents->Release();
      com_ptr_t<IMFMediaBuffer> whole;
      DWORD length = 0;
      if (SUCCEEDED(out_sample->ConvertToContiguousBuffer(whole.put())) &&
          SUCCEEDED(whole->GetCurrentLength(&length)) && length != 0) {
        BYTE* src = nullptr;
        if (SUCCEEDED(whole->Lock(&src, nullptr, nullptr))) {
          out.insert(out.end(), src, src + length);
          whole->Unlock();
        }
      }
    }
    offset += chunk;
  }
}

}  // namespace g_t
