// An input pin that takes samples pushed by its peer (IMemInputPin): the allocator the peer chose, the
// flush and end-of-stream flags, and the streaming check before each sample. Samples arrive on the
// peer's streaming thread; flushes and state changes on the graph's thread.
#pragma once
#include <windows.h>
#include <strmif.h>

#include <atomic>

#include "playback/dshow/base_pin.h"

namespace g_t {

class input_pin_t : public base_pin_t, public IMemInputPin {
 public:
  input_pin_t(base_filter_t* filter, const wchar_t* name);
  ~input_pin_t() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return base_pin_t::QueryInterface(riid, out); }
  ULONG STDMETHODCALLTYPE AddRef() override { return base_pin_t::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return base_pin_t::Release(); }

  // IMemInputPin. GetAllocator hands out the allocator the peer last chose, else a new system memory
  // allocator; Receive checks the streaming state, then passes the sample to `receive`.
  HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** allocator) override;
  HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* allocator, BOOL read_only) override;
  HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
  HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override;
  HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample** samples, long count, long* processed) override;
  HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override;

  // IPin stream calls: the flags, then the hooks.
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;
  HRESULT STDMETHODCALLTYPE EndOfStream() override;

  // What a pin kind does with a sample that passed the streaming check.
  virtual HRESULT receive(IMediaSample* sample) = 0;

  // S_OK while samples may come; VFW_E_WRONG_STATE when the filter is stopped, S_FALSE while flushing,
  // VFW_E_SAMPLE_REJECTED_EOS after the end of the stream.
  HRESULT check_streaming();
  // The allocator the peer chose (with a reference), or none; whether its samples are read-only.
  com_ptr_t<IMemAllocator> allocator();
  bool read_only() const { return read_only_.load(); }
  bool flushing() const { return flushing_.load(); }

  HRESULT default_get_allocator(IMemAllocator** allocator);
  HRESULT inactive() override;
  void break_connect() override;

 protected:
  HRESULT query_interface(REFIID riid, void** out) override;

  std::atomic<bool> flushing_{false};
  std::atomic<bool> at_end_{false};

 private:
  CRITICAL_SECTION allocator_lock_;
  com_ptr_t<IMemAllocator> allocator_;
  std::atomic<bool> read_only_{false};
};

}  // namespace g_t
