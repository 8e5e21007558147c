// The two pins of a transform filter: each asks its filter for every decision, so that the copying and
// the in-place transform share them. Input: the upstream's streaming thread; output: the same thread
// for delivery, the graph's thread for connections.
#pragma once
#include "playback/dshow/input_pin.h"
#include "playback/dshow/output_pin.h"
#include "playback/dshow/seeking_passthru.h"

namespace g_t {

class CTransformFilter;

class transform_input_pin_t : public input_pin_t {
 public:
  transform_input_pin_t(CTransformFilter* filter, const wchar_t* name);

  HRESULT check_media_type(const AM_MEDIA_TYPE& mt) override;
  HRESULT get_media_type(int position, media_type_t& mt) override;
  HRESULT set_media_type(const AM_MEDIA_TYPE& mt) override;
  HRESULT check_connect(IPin* peer) override;
  HRESULT complete_connect(IPin* peer) override;
  void break_connect() override;
  HRESULT receive(IMediaSample* sample) override;

  HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** allocator) override;
  HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override;
  HRESULT STDMETHODCALLTYPE EndOfStream() override;
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CTransformFilter* const owner_;
};

class transform_output_pin_t : public output_pin_t {
 public:
  transform_output_pin_t(CTransformFilter* filter, const wchar_t* name);

  HRESULT check_media_type(const AM_MEDIA_TYPE& mt) override;
  HRESULT get_media_type(int position, media_type_t& mt) override;
  HRESULT set_media_type(const AM_MEDIA_TYPE& mt) override;
  HRESULT check_connect(IPin* peer) override;
  HRESULT complete_connect(IPin* peer) override;
  void break_connect() override;
  HRESULT decide_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen) override;
  HRESULT decide_buffer_size(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

 protected:
  // IMediaSeeking goes upstream through the filter's input pin, so that a renderer downstream can seek
  // and learn the duration through this filter.
  HRESULT query_interface(REFIID riid, void** out) override;

 private:
  CTransformFilter* const owner_;
  seeking_passthru_t seeking_;
};

}  // namespace g_t
