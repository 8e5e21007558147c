// Pin and media-type enumerators; the caller's thread.
#include "playback/dshow/enumerators.h"

#include <vfwmsgs.h>

#include <new>

#include "playback/dshow/base_filter.h"
#include "playback/dshow/base_pin.h"
#include "playback/dshow/media_type.h"

namespace g_t {

enum_pins_t::enum_pins_t(base_filter_t* filter, ULONG position) : filter_(filter), position_(position) {
  filter_->AddRef();
}

enum_pins_t::~enum_pins_t() { filter_->Release(); }

HRESULT enum_pins_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid != IID_IUnknown && riid != IID_IEnumPins) return E_NOINTERFACE;
  *out = static_cast<IEnumPins*>(this);
  AddRef();
  return S_OK;
}

ULONG enum_pins_t::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG enum_pins_t::Release() {
  const long left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT enum_pins_t::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (!pins) return E_POINTER;
  if (count > 1 && !fetched) return E_INVALIDARG;
  ULONG got = 0;
  while (got < count && position_ < static_cast<ULONG>(filter_->pin_count())) {
    base_pin_t* p = filter_->pin(static_cast<int>(position_++));
    p->AddRef();
    pins[got++] = p;
  }
  if (fetched) *fetched = got;
  return got == count ? S_OK : S_FALSE;
}

HRESULT enum_pins_t::Skip(ULONG count) {
  const ULONG total = static_cast<ULONG>(filter_->pin_count());
  if (total - position_ < count) {
    position_ = total;
    return S_FALSE;
  }
  position_ += count;
  return S_OK;
}

HRESULT enum_pins_t::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT enum_pins_t::Clone(IEnumPins** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) enum_pins_t(filter_, position_);
  return *out ? S_OK : E_OUTOFMEMORY;
}

enum_media_types_t::enum_media_types_t(base_pin_t* pin, ULONG position) : pin_(pin), position_(position) {
  pin_->AddRef();
}

enum_media_types_t::~enum_media_types_t() { pin_->Release(); }

HRESULT enum_media_types_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid != IID_IUnknown && riid != IID_IEnumMediaTypes) return E_NOINTERFACE;
  *out = static_cast<IEnumMediaTypes*>(this);
  AddRef();
  return S_OK;
}

ULONG enum_media_types_t::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG enum_media_types_t::Release() {
  const long left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT enum_media_types_t::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (!types) return E_POINTER;
  if (count > 1 && !fetched) return E_INVALIDARG;
  ULONG got = 0;
  HRESULT result = S_OK;
  while (got < count) {
    media_type_t mt;
    if (pin_->get_media_type(static_cast<int>(position_), mt) != S_OK) break;
    AM_MEDIA_TYPE* copy = mt.ok() ? create_media_type(mt.get()) : nullptr;
    if (!copy) {
      result = E_OUTOFMEMORY;
      break;
    }
    types[got++] = copy;
    ++position_;
  }
  if (fetched) *fetched = got;
  if (FAILED(result)) return result;
  return got == count ? S_OK : S_FALSE;
}

HRESULT enum_media_types_t::Skip(ULONG count) {
  while (count) {
    media_type_t mt;
    if (pin_->get_media_type(static_cast<int>(position_), mt) != S_OK) return S_FALSE;
    ++position_;
    --count;
  }
  return S_OK;
}

HRESULT enum_media_types_t::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT enum_media_types_t::Clone(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) enum_media_types_t(pin_, position_);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace g_t
