// Media-type copies and comparisons; any thread.
#include "playback/dshow/media_type.h"

#include <dshow.h>

#include <cstring>
#include <utility>

namespace g_t {

void free_media_type(AM_MEDIA_TYPE& mt) {
  if (mt.pbFormat) ::CoTaskMemFree(mt.pbFormat);
  if (mt.pUnk) mt.pUnk->Release();
  std::memset(&mt, 0, sizeof mt);
}

HRESULT copy_media_type(AM_MEDIA_TYPE& dst, const AM_MEDIA_TYPE& src) {
  dst = src;
  dst.pbFormat = nullptr;
  dst.cbFormat = 0;
  if (src.cbFormat && src.pbFormat) {
    dst.pbFormat = static_cast<BYTE*>(::CoTaskMemAlloc(src.cbFormat));
    if (!dst.pbFormat) {
      dst.pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(dst.pbFormat, src.pbFormat, src.cbFormat);
    dst.cbFormat = src.cbFormat;
  }
  if (dst.pUnk) dst.pUnk->AddRef();
  return S_OK;
}

AM_MEDIA_TYPE* create_media_type(const AM_MEDIA_TYPE& src) {
  auto* mt = static_cast<AM_MEDIA_TYPE*>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!mt) return nullptr;
  if (FAILED(copy_media_type(*mt, src))) {
    ::CoTaskMemFree(mt);
    return nullptr;
  }
  return mt;
}

void delete_media_type(AM_MEDIA_TYPE* mt) {
  if (!mt) return;
  free_media_type(*mt);
  ::CoTaskMemFree(mt);
}

bool same_media_type(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
  if (a.majortype != b.majortype || a.subtype != b.subtype || a.formattype != b.formattype) return false;
  if (a.cbFormat != b.cbFormat) return false;
  return a.cbFormat == 0 || (a.pbFormat && b.pbFormat && std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0);
}

bool matches_partial(const AM_MEDIA_TYPE& mt, const AM_MEDIA_TYPE& partial) {
  if (partial.majortype != GUID_NULL && partial.majortype != mt.majortype) return false;
  if (partial.subtype != GUID_NULL && partial.subtype != mt.subtype) return false;
  if (partial.formattype != GUID_NULL && partial.formattype != mt.formattype) return false;
  return true;
}

const WAVEFORMATEX* wave_format_of(const AM_MEDIA_TYPE& mt) {
  if (mt.formattype != FORMAT_WaveFormatEx || mt.cbFormat < 18 || !mt.pbFormat) return nullptr;
  return reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
}

const WAVEFORMATEX* pcm_wave_format(const AM_MEDIA_TYPE& mt) {
  if (mt.majortype != MEDIATYPE_Audio || mt.subtype != MEDIASUBTYPE_PCM) return nullptr;
  return wave_format_of(mt);
}

media_type_t::media_type_t() { std::memset(&mt_, 0, sizeof mt_); }

media_type_t::media_type_t(const AM_MEDIA_TYPE& mt) {
  std::memset(&mt_, 0, sizeof mt_);
  ok_ = SUCCEEDED(copy_media_type(mt_, mt));
}

media_type_t::media_type_t(const media_type_t& o) : media_type_t(o.mt_) {}

media_type_t::media_type_t(media_type_t&& o) noexcept : mt_(o.mt_), ok_(o.ok_) { std::memset(&o.mt_, 0, sizeof o.mt_); }

media_type_t& media_type_t::operator=(const media_type_t& o) {
  if (this != &o) set(o.mt_);
  return *this;
}

media_type_t& media_type_t::operator=(media_type_t&& o) noexcept {
  if (this != &o) {
    free_media_type(mt_);
    mt_ = o.mt_;
    ok_ = o.ok_;
    std::memset(&o.mt_, 0, sizeof o.mt_);
  }
  return *this;
}

media_type_t::~media_type_t() { free_media_type(mt_); }

HRESULT media_type_t::set(const AM_MEDIA_TYPE& mt) {
  if (&mt == &mt_) return S_OK;
  AM_MEDIA_TYPE copy;
  const HRESULT hr = copy_media_type(copy, mt);
  free_media_type(mt_);
  mt_ = copy;
  ok_ = SUCCEEDED(hr);
  return hr;
}

HRESULT media_type_t::set_format(const GUID& format_type, const void* bytes, uint32_t size) {
  BYTE* block = nullptr;
  if (size) {
    block = static_cast<BYTE*>(::CoTaskMemAlloc(size));
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, bytes, size);
  }
  if (mt_.pbFormat) ::CoTaskMemFree(mt_.pbFormat);
  mt_.formattype = format_type;
  mt_.pbFormat = block;
  mt_.cbFormat = size;
  return S_OK;
}

void media_type_t::clear() {
  free_media_type(mt_);
  ok_ = true;
}

}  // namespace g_t
