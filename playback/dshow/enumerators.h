// The pin and media-type enumerators our filters hand out: a position over the filter's pins or over a
// pin's preferred types, each enumerator holding a reference on what it walks. One caller thread per
// enumerator, as COM enumerators go.
#pragma once
#include <windows.h>
#include <strmif.h>

#include <atomic>

namespace g_t {

class base_filter_t;
class base_pin_t;

class enum_pins_t : public IEnumPins {
 public:
  enum_pins_t(base_filter_t* filter, ULONG position);
  virtual ~enum_pins_t();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // More than one pin asked for without a count pointer: E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumPins** out) override;

 private:
  std::atomic<long> refs_{1};
  base_filter_t* const filter_;
  ULONG position_;
};

class enum_media_types_t : public IEnumMediaTypes {
 public:
  enum_media_types_t(base_pin_t* pin, ULONG position);
  virtual ~enum_media_types_t();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // Types in task memory, freed by the caller; more than one without a count pointer: E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes** out) override;

 private:
  std::atomic<long> refs_{1};
  base_pin_t* const pin_;
  ULONG position_;
};

}  // namespace g_t
