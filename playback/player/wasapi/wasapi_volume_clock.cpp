// The filter's IBasicAudio (volume to the renderer's soft gain or its stream or endpoint volume) and its
// IReferenceClock (the renderer's device time, with the advise thread). Main thread for the volume; the
// clock from any thread.
#include <windows.h>
#include <vfwmsgs.h>

#include "core/base/cs.h"
#include "playback/player/wasapi/volume_level.h"
#include "playback/player/wasapi/wasapi_audio_renderer.h"

namespace g_t {

HRESULT wasapi_audio_renderer_t::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT wasapi_audio_renderer_t::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT wasapi_audio_renderer_t::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT wasapi_audio_renderer_t::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_FAIL;
}

HRESULT wasapi_audio_renderer_t::put_Volume(long volume) {
  volume_ = volume;
  if (!renderer_) return S_OK;
  const double level = volume_to_level(volume);
  if (soft_volume_)
    renderer_->set_soft_gain(level);
  else
    renderer_->set_volume(static_cast<float>(level));
  return S_OK;
}

HRESULT wasapi_audio_renderer_t::get_Volume(long* volume) {
  if (!volume) return E_POINTER;
  if (!renderer_)
    *volume = 0;
  else if (soft_volume_)
    *volume = volume_;
  else
    *volume = level_to_volume(renderer_->get_volume());
  return S_OK;
}

HRESULT wasapi_audio_renderer_t::put_Balance(long) { return S_OK; }

HRESULT wasapi_audio_renderer_t::get_Balance(long* balance) {
  if (!balance) return E_POINTER;
  *balance = 0;
  return S_OK;
}

HRESULT wasapi_audio_renderer_t::GetTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  ++clock_reads_;
  *time = renderer_->get_device_time();
  return S_OK;
}

HRESULT wasapi_audio_renderer_t::AdviseTime(REFERENCE_TIME base, REFERENCE_TIME stream, HEVENT event,
                                            DWORD_PTR* cookie) {
  if (!cookie) return E_POINTER;
  {
    lock_t held(&advise_create_lock_);
    if (!advise_)
      advise_ = std::make_unique<advise_clock_t>([this] {
        REFERENCE_TIME now = 0;
        GetTime(&now);
        return static_cast<int64_t>(now);
      });
  }
  *cookie = static_cast<DWORD_PTR>(advise_->advise(base, stream, reinterpret_cast<HANDLE>(event)));
  return S_OK;
}

HRESULT wasapi_audio_renderer_t::AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) {
  return E_NOTIMPL;
}

HRESULT wasapi_audio_renderer_t::Unadvise(DWORD_PTR cookie) {
  {
    lock_t held(&advise_create_lock_);
    if (!advise_) return S_FALSE;
  }
  advise_->unadvise(static_cast<int32_t>(cookie));
  return S_OK;
}

}  // namespace g_t
