// Conversion of blocks of integer or IEEE float PCM between formats (rate, channels, sample width) through the system's
// audio resampler. Not thread-safe: one thread uses an object at a time.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/com_ptr.h"

struct IMFTransform;
struct IMFMediaBuffer;
struct IMFSample;
struct IMFMediaType;

// The resampler's property interface, declared from its public documentation.
struct IWMResamplerProps : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetHalfFilterLength(LONG half_filter_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUserChannelMtx(float* channel_matrix) = 0;
};
__CRT_UUID_DECL(IWMResamplerProps, 0xe7e9984f, 0xf09f, 0x4da4, 0x90, 0x3f, 0x6e, 0x2e, 0x0e, 0xfe, 0x56, 0xb5)

namespace g_t {

// What the DSP object needs of a format converter, so that a test can put an exact one in its place.
class pcm_converter_t {
 public:
  virtual ~pcm_converter_t() = default;
  // Configures the conversion once; false when a format cannot be converted.
  virtual bool set_types(const WAVEFORMATEX* in, const WAVEFORMATEX* out) = 0;
  // Converts one block; `out` receives whatever output the converter has produced so far (it is cleared
  // first, its capacity kept). Consecutive blocks form one continuous stream.
  virtual void process(const void* data, uint32_t bytes, std::vector<uint8_t>& out) = 0;
};

using converter_factory_t = std::function<std::unique_ptr<pcm_converter_t>()>;

class transform_t final : public pcm_converter_t {
 public:
  // Creates the resampler at its highest quality; COM must be initialised on the calling thread.
  transform_t();
  ~transform_t() override;
  transform_t(const transform_t&) = delete;
  transform_t& operator=(const transform_t&) = delete;

  bool set_types(const WAVEFORMATEX* in, const WAVEFORMATEX* out) override;
  void process(const void* data, uint32_t bytes, std::vector<uint8_t>& out) override;

 private:
  com_ptr_t<IMFMediaType> make_media_type(const WAVEFORMATEX* format, bool is_input);
  void feed_and_drain(const uint8_t* data, uint32_t bytes, std::vector<uint8_t>& out);

  com_ptr_t<IMFTransform> mf_transform;
  com_ptr_t<IWMResamplerProps> props;
  com_ptr_t<IMFMediaBuffer> in_buffer;
  com_ptr_t<IMFSample> in_sample;
  uint32_t in_buffer_size = 0;
  com_ptr_t<IMFMediaBuffer> out_buffer;
  com_ptr_t<IMFSample> out_sample;
  uint32_t out_buffer_size = 0;
  uint32_t in_frame_size = 0;
  uint32_t out_frame_size = 0;
  uint32_t in_channels = 0;
  uint32_t in_container_bits = 0;
  bool in_is_24 = false, out_is_24 = false, in_is_mono = false;
  std::vector<uint8_t> widened_, doubled_;  // reused between blocks
};

// The default converter of the DSP object: a `transform_t`.
std::unique_ptr<pcm_converter_t> make_transform();

}  // namespace g_t
