// "ch_div": the transform filter that runs the crossover DSP inside a playback graph, for a
// channel-divider output whose device is no WASAPI device. Transforms on the upstream's streaming thread;
// the session gives it profiles from the main thread through dsp().
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/com_ptr.h"
#include "dsp/object/ch_div_inner.h"
#include "playback/dshow/transform_filter.h"

namespace g_t {

// {6AB30ADA-7766-4012-A105-F9EADC93B5F9}
extern const CLSID CLSID_ch_div;

class ch_div_t : public CTransformFilter {
 public:
  // A new filter with its DSP (the system resampler as its converter unless a test gives another) and
  // one reference, owned by the caller.
  static com_ptr_t<ch_div_t> create(converter_factory_t converter = make_transform, int32_t pool_workers = 0);

  // Integer PCM of 16, 24 or 32 bits; a new format becomes the DSP's input format.
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mt) override;
  HRESULT CheckTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) override;
  // One type: the DSP's output format.
  HRESULT GetMediaType(int position, media_type_t* mt) override;
  // One buffer of 131,072 × output channels × rate factor bytes.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
  // S_FALSE (no output) for a sample more than 0.5 s late, one whose changed type is no WAVEFORMATEX,
  // and a block whose output would not fit the buffer; the first and the last count as dropped.
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

  ch_div_inner_t& dsp() { return *dsp_; }

 private:
  ch_div_t(converter_factory_t converter, int32_t pool_workers);
  void count_dropped();
  void join_com_on_streaming_thread();

  std::unique_ptr<ch_div_inner_t> dsp_;
  media_type_t out_type_;           // built from the DSP's output format by GetMediaType
  std::vector<uint8_t> processed_;  // the DSP's output of the current sample, capacity reused
};

}  // namespace g_t
