// A transform that changes samples where they lie: the output carries the input's type, the allocator of
// one side is offered to the other, and a sample is transformed in place when both sides share the
// allocator and the upstream allows writing; otherwise it is first copied into an output sample. Threads
// as in the transform filter.
#pragma once
#include "playback/dshow/transform_filter.h"

namespace g_t {

class CTransInPlaceFilter : public CTransformFilter {
 public:
  CTransInPlaceFilter(const CLSID& clsid, const wchar_t* name);

  // Changes the sample where it lies: S_OK delivers it, S_FALSE drops it.
  virtual HRESULT Transform(IMediaSample* sample) = 0;

  // The output takes exactly the input's type.
  HRESULT CheckTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) override;
  HRESULT GetMediaType(int position, media_type_t* mt) override;
  // Buffers at least as large and as many as the input's allocator has.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Receive(IMediaSample* in) override;

  // A new input type must also suit the connected downstream pin.
  HRESULT check_input(const AM_MEDIA_TYPE& mt) override;
  // Upstream gets the downstream pin's allocator when the output is connected.
  HRESULT input_allocator(IMemAllocator** allocator) override;
  // Downstream is offered the input's allocator first.
  HRESULT output_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen) override;

  // True when the next sample would be changed where it lies (the two sides share one writable
  // allocator); tests read it to know which road a sample takes.
  bool shares_allocator();

 private:
  using CTransformFilter::Transform;
  // The input sample copied into a new output sample (bytes, times, flags and a changed type).
  HRESULT copy_sample(IMediaSample* in, com_ptr_t<IMediaSample>& out);
};

}  // namespace g_t
