// The channel-divider filter; graph thread for types and buffers, the upstream's streaming thread for
// Transform.
#include "playback/player/filters/ch_div_filter.h"

#include <dshow.h>
#include <vfwmsgs.h>

#include <cstring>

#include "playback/dshow/media_type.h"

namespace g_t {

const CLSID CLSID_ch_div = {0x6ab30ada, 0x7766, 0x4012, {0xa1, 0x05, 0xf9, 0xea, 0xdc, 0x93, 0xb5, 0xf9}};

namespace {

// The whole WAVEFORMATEX with its extension, when the format block holds all of it.
const WAVEFORMATEX* whole_wave_format(const AM_MEDIA_TYPE& mt) {
  const WAVEFORMATEX* f = wave_format_of(mt);
  return f && mt.cbFormat >= 18u + f->cbSize ? f : nullptr;
}

}  // namespace

ch_div_t::ch_div_t(converter_factory_t converter, int32_t pool_workers)
    : CTransformFilter(CLSID_ch_div, L"ch_div"),
      dsp_(std::make_unique<ch_div_inner_t>(std::move(converter), pool_workers)) {}

com_ptr_t<ch_div_t> ch_div_t::create(converter_factory_t converter, int32_t pool_workers) {
  com_ptr_t<ch_div_t> filter;
  filter.attach(new ch_div_t(std::move(converter), pool_workers));
  return filter;
}

HRESULT ch_div_t::CheckInputType(const AM_MEDIA_TYPE* mt) {
  // The format is copied whole into the DSP: a cbSize that runs past the block is refused.
  const WAVEFORMATEX* f = pcm_wave_format(*mt) ? whole_wave_format(*mt) : nullptr;
  if (!f || (f->wBitsPerSample != 16 && f->wBitsPerSample != 24 && f->wBitsPerSample != 32))
    return VFW_E_TYPE_NOT_ACCEPTED;
  dsp_->set_in_format(f);
  return S_OK;
}

HRESULT ch_div_t::CheckTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) {
  return pcm_wave_format(*in) && pcm_wave_format(*out) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ch_div_t::GetMediaType(int position, media_type_t* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  dsp_->update_formats();
  const WAVEFORMATEX* f = as_format(dsp_->out_format);
  if (!f) return E_UNEXPECTED;
  media_type_t built;
  built->majortype = MEDIATYPE_Audio;
  built->subtype = MEDIASUBTYPE_PCM;
  built->bFixedSizeSamples = TRUE;
  built->bTemporalCompression = FALSE;
  built->lSampleSize = f->nBlockAlign;
  HRESULT hr = built.set_format(FORMAT_WaveFormatEx, f, static_cast<uint32_t>(dsp_->out_format.size()));
  if (FAILED(hr)) return hr;
  out_type_ = built;
  *mt = built;
  return mt->ok() && out_type_.ok() ? S_OK : E_OUTOFMEMORY;
}

HRESULT ch_div_t::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  if (!input_.is_connected()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want = *props;
  want.cBuffers = 1;
  want.cbBuffer = static_cast<long>(131072 * int64_t(dsp_->out_channels) * dsp_->rate_factor());
  if (want.cbAlign < 1) want.cbAlign = 1;
  ALLOCATOR_PROPERTIES got = {};
  const HRESULT hr = allocator->SetProperties(&want, &got);
  if (FAILED(hr)) return hr;
  return got.cBuffers >= 1 && got.cbBuffer >= want.cbBuffer ? S_OK : E_FAIL;
}

void ch_div_t::join_com_on_streaming_thread() {
  // The streaming thread belongs to the upstream filter, which may not have initialised COM on it (Wine's
  // parsers do not); a new format makes the DSP create its converter, a COM object, on this thread. The
  // thread stays in the multithreaded apartment for its life, as nothing here owns its end.
  static thread_local const bool joined = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  (void)joined;
}

void ch_div_t::count_dropped() {
  ::InterlockedIncrement(reinterpret_cast<volatile LONG*>(&dsp_->dropped_frames));
}

HRESULT ch_div_t::Transform(IMediaSample* in, IMediaSample* out) {
  if (!out_type_.empty()) out->SetMediaType(&out_type_.get());
  out->SetSyncPoint(in->IsSyncPoint() == S_OK);
  out->SetPreroll(in->IsPreroll() == S_OK);
  out->SetDiscontinuity(in->IsDiscontinuity() == S_OK);

  REFERENCE_TIME start = 0, stop = 0;
  if (in->GetTime(&start, &stop) == S_OK) {
    // The output is later than its input by the DSP's delay: its times move earlier by as much.
    const int64_t latency = dsp_->latency();
    start -= latency;
    stop -= latency;
    out->SetTime(&start, &stop);
    com_ptr_t<IReferenceClock> c = clock();
    REFERENCE_TIME now = 0;
    if (c && state() == State_Running && SUCCEEDED(c->GetTime(&now)) && start + start_time() + 5'000'000 < now) {
      count_dropped();
      return S_FALSE;
    }
  }

  const WAVEFORMATEX* changed_format = nullptr;
  AM_MEDIA_TYPE* changed = nullptr;
  if (in->GetMediaType(&changed) == S_OK && changed) {
    changed_format = whole_wave_format(*changed);
    if (!changed_format) {
      delete_media_type(changed);
      return S_FALSE;
    }
    join_com_on_streaming_thread();
  }
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  HRESULT hr = S_OK;
  const long length = in->GetActualDataLength();
  if (FAILED(in->GetPointer(&src)) || FAILED(out->GetPointer(&dst)) || length < 0) hr = E_UNEXPECTED;
  if (SUCCEEDED(hr)) dsp_->process(changed_format, src, static_cast<uint32_t>(length), false, processed_);
  delete_media_type(changed);
  if (FAILED(hr)) return hr;
  // A block whose output would run past the buffer is dropped whole rather than cut.
  if (processed_.size() > static_cast<size_t>(out->GetSize())) {
    count_dropped();
    return S_FALSE;
  }
  if (!processed_.empty()) std::memcpy(dst, processed_.data(), processed_.size());
  out->SetActualDataLength(static_cast<long>(processed_.size()));
  return S_OK;
}

}  // namespace g_t
