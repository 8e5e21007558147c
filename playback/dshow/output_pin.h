// An output pin that pushes samples into its peer's IMemInputPin: allocator agreement at connection,
// commit and decommit with the filter's state, and delivery of samples and stream calls. Connected on
// the graph's thread; delivers on the filter's streaming thread.
#pragma once
#include <windows.h>
#include <strmif.h>

#include "playback/dshow/base_pin.h"

namespace g_t {

class output_pin_t : public base_pin_t {
 public:
  output_pin_t(base_filter_t* filter, const wchar_t* name);

  // The buffers this pin needs, set on `allocator` (whose granted properties the pin checks).
  virtual HRESULT decide_buffer_size(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
  // Chooses the allocator for the connection to `pin`: by default the peer's own allocator, else a new
  // system memory allocator, sized by decide_buffer_size and announced with NotifyAllocator.
  virtual HRESULT decide_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen);
  HRESULT default_decide_allocator(IMemInputPin* pin, com_ptr_t<IMemAllocator>& chosen);

  HRESULT check_connect(IPin* peer) override;
  HRESULT complete_connect(IPin* peer) override;
  void break_connect() override;
  // Commit and decommit of the allocator.
  HRESULT active() override;
  HRESULT inactive() override;

  // An empty sample of the connection's allocator (blocks while every buffer is out).
  HRESULT get_delivery_buffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
  HRESULT deliver(IMediaSample* sample);
  HRESULT deliver_end_of_stream();
  HRESULT deliver_begin_flush();
  HRESULT deliver_end_flush();
  HRESULT deliver_new_segment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  IMemAllocator* allocator() const { return allocator_.get(); }
  IMemInputPin* connected_input() const { return input_.get(); }

 private:
  com_ptr_t<IMemAllocator> allocator_;
  com_ptr_t<IMemInputPin> input_;
};

}  // namespace g_t
