// The in-place transform filter; threads as in the transform filter.
#include "playback/dshow/trans_in_place_filter.h"

#include <vfwmsgs.h>

#include <cstring>

namespace g_t {

namespace {

bool same_object(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  com_ptr_t<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, ua.put_void());
  b->QueryInterface(IID_IUnknown, ub.put_void());
  return ua.get() == ub.get();
}

}  // namespace

CTransInPlaceFilter::CTransInPlaceFilter(const CLSID& clsid, const wchar_t* name) : CTransformFilter(clsid, name) {}

HRESULT CTransInPlaceFilter::CheckTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) {
  return same_media_type(*in, *out) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTransInPlaceFilter::GetMediaType(int position, media_type_t* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  if (!input_.is_connected()) return VFW_E_NOT_CONNECTED;
  *mt = input_.connection_type();
  return mt->ok() ? S_OK : E_OUTOFMEMORY;
}

HRESULT CTransInPlaceFilter::check_input(const AM_MEDIA_TYPE& mt) {
  HRESULT hr = CheckInputType(&mt);
  if (hr != S_OK) return hr;
  if (com_ptr_t<IPin> down = output_.peer()) return down->QueryAccept(&mt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CTransInPlaceFilter::input_allocator(IMemAllocator** allocator) {
  if (IMemInputPin* down = output_.connected_input()) return down->GetAllocator(allocator);
  return input_.default_get_allocator(allocator);
}

HRESULT CTransInPlaceFilter::output_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen) {
  if (com_ptr_t<IMemAllocator> upstream = input_.allocator()) {
    if (SUCCEEDED(pin->NotifyAllocator(upstream.get(), input_.read_only()))) {
      chosen = upstream;
      return S_OK;
    }
  }
  return output_.default_decide_allocator(pin, chosen);
}

HRESULT CTransInPlaceFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  ALLOCATOR_PROPERTIES want = *props;
  if (com_ptr_t<IMemAllocator> upstream = input_.allocator()) {
    ALLOCATOR_PROPERTIES theirs = {};
    if (SUCCEEDED(upstream->GetProperties(&theirs))) {
      if (theirs.cBuffers > want.cBuffers) want.cBuffers = theirs.cBuffers;
      if (theirs.cbBuffer > want.cbBuffer) want.cbBuffer = theirs.cbBuffer;
      if (theirs.cbAlign > want.cbAlign) want.cbAlign = theirs.cbAlign;
    }
  }
  if (want.cBuffers < 1) want.cBuffers = 1;
  if (want.cbBuffer < 1) want.cbBuffer = 1;
  if (want.cbAlign < 1) want.cbAlign = 1;
  ALLOCATOR_PROPERTIES got = {};
  const HRESULT hr = allocator->SetProperties(&want, &got);
  if (FAILED(hr)) return hr;
  return got.cBuffers >= want.cBuffers && got.cbBuffer >= want.cbBuffer ? S_OK : E_FAIL;
}

bool CTransInPlaceFilter::shares_allocator() {
  const com_ptr_t<IMemAllocator> in = input_.allocator();
  return !input_.read_only() && same_object(in.get(), output_.allocator());
}

HRESULT CTransInPlaceFilter::copy_sample(IMediaSample* in, com_ptr_t<IMediaSample>& out) {
  HRESULT hr = output_.get_delivery_buffer(out.put(), nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE *src = nullptr, *dst = nullptr;
  if (FAILED(in->GetPointer(&src)) || FAILED(out->GetPointer(&dst))) return E_UNEXPECTED;
  const long length = in->GetActualDataLength();
  if (length < 0 || length > out->GetSize()) return VFW_E_BUFFER_OVERFLOW;
  std::memcpy(dst, src, static_cast<size_t>(length));
  out->SetActualDataLength(length);
  copy_sample_properties(in, out.get());
  AM_MEDIA_TYPE* changed = nullptr;
  if (in->GetMediaType(&changed) == S_OK && changed) {
    out->SetMediaType(changed);
    delete_media_type(changed);
  }
  return S_OK;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* in) {
  if (!output_.is_connected()) return S_OK;
  com_ptr_t<IMediaSample> sample(in);
  if (!shares_allocator()) {
    const HRESULT hr = copy_sample(in, sample);
    if (FAILED(hr)) return hr;
  }
  const HRESULT hr = Transform(sample.get());
  if (hr == S_FALSE) return S_OK;
  if (FAILED(hr)) return hr;
  return output_.deliver(sample.get());
}

}  // namespace g_t
