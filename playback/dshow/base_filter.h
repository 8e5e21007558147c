// The filter part of our DirectShow base: reference count, state, reference clock, graph membership and
// pin enumeration. State changes come from the graph's thread under the filter lock; streaming threads
// read the state, clock and start time.
#pragma once
#include <windows.h>
#include <strmif.h>

#include <atomic>

#include "core/base/com_ptr.h"

namespace g_t {

class base_pin_t;

class base_filter_t : public IBaseFilter {
 public:
  // Made with one reference, which the creator owns. `name` is the name until the graph gives one.
  base_filter_t(const CLSID& clsid, const wchar_t* name);
  virtual ~base_filter_t();
  base_filter_t(const base_filter_t&) = delete;
  base_filter_t& operator=(const base_filter_t&) = delete;

  // IUnknown: IUnknown, IPersist, IMediaFilter and IBaseFilter give the filter; query_interface the rest.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IPersist
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
  // IMediaFilter: Pause activates the connected pins, Stop deactivates every pin, Run starts them.
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
  HRESULT STDMETHODCALLTYPE GetState(DWORD ms, FILTER_STATE* state) override;
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;
  HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override;
  // IBaseFilter
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** out) override;
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** out) override;
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* info) override;

  // The pins, fixed for the filter's life.
  virtual int pin_count() = 0;
  virtual base_pin_t* pin(int index) = 0;

  FILTER_STATE state() const { return state_.load(); }
  // The reference clock (with a reference), or none.
  com_ptr_t<IReferenceClock> clock();
  // The stream start time the graph gave to Run.
  REFERENCE_TIME start_time() const { return start_.load(); }
  // Passes an event (EC_COMPLETE, EC_ERRORABORT, ...) to the graph; E_NOTIMPL outside a graph.
  HRESULT notify_event(long code, LONG_PTR param1, LONG_PTR param2);
  CRITICAL_SECTION* filter_lock() { return &lock_; }

 protected:
  // Interfaces of a derived filter beyond the filter interfaces.
  virtual HRESULT query_interface(REFIID riid, void** out) { return E_NOINTERFACE; }

  CRITICAL_SECTION lock_;
  std::atomic<FILTER_STATE> state_{State_Stopped};
  std::atomic<REFERENCE_TIME> start_{0};

 private:
  std::atomic<long> refs_{1};
  CLSID clsid_;
  com_ptr_t<IReferenceClock> clock_;
  IFilterGraph* graph_ = nullptr;     // not referenced: the graph holds the filter
  IMediaEventSink* events_ = nullptr;  // the graph's, not referenced either
  wchar_t name_[128] = {};
};

// Copies at most 127 characters and a NUL.
void copy_filter_name(wchar_t (&dst)[128], const wchar_t* src);

}  // namespace g_t
