// The push-model output pin of our DirectShow base; graph thread for connections, streaming thread for
// delivery.
#include "playback/dshow/output_pin.h"

#include <dshow.h>
#include <vfwmsgs.h>

namespace g_t {

output_pin_t::output_pin_t(base_filter_t* filter, const wchar_t* name) : base_pin_t(filter, name, PINDIR_OUTPUT) {}

HRESULT output_pin_t::check_connect(IPin* peer) {
  HRESULT hr = base_pin_t::check_connect(peer);
  if (FAILED(hr)) return hr;
  hr = peer->QueryInterface(IID_IMemInputPin, input_.put_void());
  return SUCCEEDED(hr) ? S_OK : VFW_E_NO_TRANSPORT;
}

HRESULT output_pin_t::complete_connect(IPin*) {
  if (!input_) return E_UNEXPECTED;
  return decide_allocator(input_.get(), allocator_);
}

void output_pin_t::break_connect() {
  if (allocator_) allocator_->Decommit();
  allocator_.reset();
  input_.reset();
}

HRESULT output_pin_t::decide_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen) {
  return default_decide_allocator(pin, chosen);
}

HRESULT output_pin_t::default_decide_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen) {
  ALLOCATOR_PROPERTIES props = {};
  pin->GetAllocatorRequirements(&props);  // a hint only; most pins give none
  if (props.cbAlign == 0) props.cbAlign = 1;
  com_ptr_t<IMemAllocator> a;
  if (SUCCEEDED(pin->GetAllocator(a.put()))) {
    ALLOCATOR_PROPERTIES want = props;
    if (SUCCEEDED(decide_buffer_size(a.get(), &want)) && SUCCEEDED(pin->NotifyAllocator(a.get(), FALSE))) {
      chosen = a;
      return S_OK;
    }
  }
  HRESULT hr = ::CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                  a.put_void());
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES want = props;
  hr = decide_buffer_size(a.get(), &want);
  if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(a.get(), FALSE);
  if (FAILED(hr)) return hr;
  chosen = a;
  return S_OK;
}

HRESULT output_pin_t::active() { return allocator_ ? allocator_->Commit() : VFW_E_NO_ALLOCATOR; }

HRESULT output_pin_t::inactive() { return allocator_ ? allocator_->Decommit() : S_OK; }

HRESULT output_pin_t::get_delivery_buffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
  if (!allocator_) return VFW_E_NO_ALLOCATOR;
  return allocator_->GetBuffer(sample, start, stop, flags);
}

HRESULT output_pin_t::deliver(IMediaSample* sample) { return input_ ? input_->Receive(sample) : VFW_E_NOT_CONNECTED; }

HRESULT output_pin_t::deliver_end_of_stream() {
  com_ptr_t<IPin> p = peer();
  return p ? p->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT output_pin_t::deliver_begin_flush() {
  com_ptr_t<IPin> p = peer();
  return p ? p->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT output_pin_t::deliver_end_flush() {
  com_ptr_t<IPin> p = peer();
  return p ? p->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT output_pin_t::deliver_new_segment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  com_ptr_t<IPin> p = peer();
  return p ? p->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

}  // namespace g_t
