// IMediaSeeking of a filter's output pin (or of a renderer), passed on to the output pin upstream of one
// of its input pins: a renderer downstream asks it for the duration, the position and seeks, and the
// source or parser upstream answers. Any thread; nothing is kept between calls.
#pragma once
#include <windows.h>
#include <strmif.h>

#include "core/base/com_ptr.h"

namespace g_t {

class base_pin_t;

class seeking_passthru_t : public IMediaSeeking {
 public:
  // `owner` counts the references (the pin or filter that hands this out); `input` is the input pin
  // whose peer is asked.
  seeking_passthru_t(IUnknown* owner, base_pin_t* input) : owner_(owner), input_(input) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_->Release(); }

  HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* caps) override;
  HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD* caps) override;
  HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID* format) override;
  HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID* format) override;
  HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID* format) override;
  HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID* format) override;
  HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID* format) override;
  HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* duration) override;
  HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG* stop) override;
  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* current) override;
  HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG* target, const GUID* target_format, LONGLONG source,
                                              const GUID* source_format) override;
  HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG* stop,
                                         DWORD stop_flags) override;
  HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT STDMETHODCALLTYPE SetRate(double rate) override;
  HRESULT STDMETHODCALLTYPE GetRate(double* rate) override;
  HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG* preroll) override;

 private:
  // The upstream pin's IMediaSeeking; VFW_E_NOT_CONNECTED or E_NOTIMPL when there is none.
  HRESULT upstream(com_ptr_t<IMediaSeeking>& seeking);
  template <class call_t>
  HRESULT pass(call_t call) {
    com_ptr_t<IMediaSeeking> s;
    const HRESULT hr = upstream(s);
    return FAILED(hr) ? hr : call(s.get());
  }

  IUnknown* const owner_;
  base_pin_t* const input_;
};

}  // namespace g_t
