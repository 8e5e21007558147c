// A filter with one input and one output pin that turns each input sample into an output sample of the
// output pin's allocator. Derived filters answer the type checks, the output type, the buffer size and
// the transform itself. Samples are transformed on the upstream's streaming thread under the receive
// lock; Stop takes that lock, so it returns only once no sample is in flight.
#pragma once
#include "playback/dshow/base_filter.h"
#include "playback/dshow/transform_pins.h"

namespace g_t {

class CTransformFilter : public base_filter_t {
 public:
  CTransformFilter(const CLSID& clsid, const wchar_t* name);
  ~CTransformFilter() override;

  // The derived filter's decisions.
  virtual HRESULT CheckInputType(const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT CheckTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
  // The output pin's types: S_OK, or VFW_S_NO_MORE_ITEMS past the last.
  virtual HRESULT GetMediaType(int position, media_type_t* mt) = 0;
  // Fills `out` from `in`: S_OK delivers it, S_FALSE drops it, a failure goes back upstream.
  virtual HRESULT Transform(IMediaSample* in, IMediaSample* out) { return E_UNEXPECTED; }

  // Notifications with a default that does nothing.
  virtual HRESULT SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* mt) { return S_OK; }
  virtual HRESULT CheckConnect(PIN_DIRECTION direction, IPin* pin) { return S_OK; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pin) { return S_OK; }
  virtual HRESULT BreakConnect(PIN_DIRECTION direction) { return S_OK; }
  virtual HRESULT StartStreaming() { return S_OK; }
  virtual HRESULT StopStreaming() { return S_OK; }

  // One input sample, under the receive lock: a new output sample with the input's times and flags,
  // Transform, delivery.
  virtual HRESULT Receive(IMediaSample* in);
  // Stream calls, passed downstream.
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause() override;

  int pin_count() override { return 2; }
  base_pin_t* pin(int index) override;

  // Seams the in-place filter fills in; the defaults are a copying transform's.
  virtual HRESULT check_input(const AM_MEDIA_TYPE& mt) { return CheckInputType(&mt); }
  virtual HRESULT input_media_type(int position, media_type_t& mt);
  virtual HRESULT input_allocator(IMemAllocator** allocator) { return input_.default_get_allocator(allocator); }
  virtual HRESULT output_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen) {
    return output_.default_decide_allocator(pin, chosen);
  }

  transform_input_pin_t& input() { return input_; }
  transform_output_pin_t& output() { return output_; }
  CRITICAL_SECTION* receive_lock() { return &receive_lock_; }

 protected:
  // Copies the times, media times and the sync-point, preroll and discontinuity flags.
  static void copy_sample_properties(IMediaSample* from, IMediaSample* to);

  transform_input_pin_t input_;
  transform_output_pin_t output_;
  CRITICAL_SECTION receive_lock_;
};

}  // namespace g_t
