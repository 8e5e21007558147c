// Seeking passed upstream; the caller's thread.
#include "playback/dshow/seeking_passthru.h"

#include <vfwmsgs.h>

#include "playback/dshow/base_pin.h"

namespace g_t {

HRESULT seeking_passthru_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(this);
    AddRef();
    return S_OK;
  }
  return owner_->QueryInterface(riid, out);
}

HRESULT seeking_passthru_t::upstream(com_ptr_t<IMediaSeeking>& seeking) {
  com_ptr_t<IPin> peer = input_->peer();
  if (!peer) return VFW_E_NOT_CONNECTED;
  return SUCCEEDED(peer->QueryInterface(IID_IMediaSeeking, seeking.put_void())) ? S_OK : E_NOTIMPL;
}

HRESULT seeking_passthru_t::GetCapabilities(DWORD* caps) {
  return pass([&](IMediaSeeking* s) { return s->GetCapabilities(caps); });
}
HRESULT seeking_passthru_t::CheckCapabilities(DWORD* caps) {
  return pass([&](IMediaSeeking* s) { return s->CheckCapabilities(caps); });
}
HRESULT seeking_passthru_t::IsFormatSupported(const GUID* format) {
  return pass([&](IMediaSeeking* s) { return s->IsFormatSupported(format); });
}
HRESULT seeking_passthru_t::QueryPreferredFormat(GUID* format) {
  return pass([&](IMediaSeeking* s) { return s->QueryPreferredFormat(format); });
}
HRESULT seeking_passthru_t::GetTimeFormat(GUID* format) {
  return pass([&](IMediaSeeking* s) { return s->GetTimeFormat(format); });
}
HRESULT seeking_passthru_t::IsUsingTimeFormat(const GUID* format) {
  return pass([&](IMediaSeeking* s) { return s->IsUsingTimeFormat(format); });
}
HRESULT seeking_passthru_t::SetTimeFormat(const GUID* format) {
  return pass([&](IMediaSeeking* s) { return s->SetTimeFormat(format); });
}
HRESULT seeking_passthru_t::GetDuration(LONGLONG* duration) {
  return pass([&](IMediaSeeking* s) { return s->GetDuration(duration); });
}
HRESULT seeking_passthru_t::GetStopPosition(LONGLONG* stop) {
  return pass([&](IMediaSeeking* s) { return s->GetStopPosition(stop); });
}
HRESULT seeking_passthru_t::GetCurrentPosition(LONGLONG* current) {
  return pass([&](IMediaSeeking* s) { return s->GetCurrentPosition(current); });
}
HRESULT seeking_passthru_t::ConvertTimeFormat(LONGLONG* target, const GUID* target_format, LONGLONG source,
                                              const GUID* source_format) {
  return pass([&](IMediaSeeking* s) { return s->ConvertTimeFormat(target, target_format, source, source_format); });
}
HRESULT seeking_passthru_t::SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG* stop, DWORD stop_flags) {
  return pass([&](IMediaSeeking* s) { return s->SetPositions(current, current_flags, stop, stop_flags); });
}
HRESULT seeking_passthru_t::GetPositions(LONGLONG* current, LONGLONG* stop) {
  return pass([&](IMediaSeeking* s) { return s->GetPositions(current, stop); });
}
HRESULT seeking_passthru_t::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  return pass([&](IMediaSeeking* s) { return s->GetAvailable(earliest, latest); });
}
HRESULT seeking_passthru_t::SetRate(double rate) {
  return pass([&](IMediaSeeking* s) { return s->SetRate(rate); });
}
HRESULT seeking_passthru_t::GetRate(double* rate) {
  return pass([&](IMediaSeeking* s) { return s->GetRate(rate); });
}
HRESULT seeking_passthru_t::GetPreroll(LONGLONG* preroll) {
  return pass([&](IMediaSeeking* s) { return s->GetPreroll(preroll); });
}

}  // namespace g_t
