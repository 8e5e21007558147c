// A filter that ends a stream: one input pin whose samples are held while the filter is paused, scheduled
// against the reference clock and then rendered; the end of the stream reported to the graph (EC_COMPLETE)
// once the clock reaches it; seeking passed upstream; and the flag by which the graph counts it among its
// renderers. Samples and the end of the stream arrive on the upstream's streaming thread; state changes and
// flushes on the graph's thread. Every wait of the streaming thread ends on a stop or a flush.
#pragma once
#include <windows.h>
#include <strmif.h>

#include <atomic>

#include "core/base/handles.h"
#include "playback/dshow/base_filter.h"
#include "playback/dshow/input_pin.h"
#include "playback/dshow/seeking_passthru.h"

namespace g_t {

class CBaseRenderer;

class renderer_input_pin_t : public input_pin_t {
 public:
  renderer_input_pin_t(CBaseRenderer* filter, const wchar_t* name);

  HRESULT check_media_type(const AM_MEDIA_TYPE& mt) override;
  HRESULT receive(IMediaSample* sample) override;
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;
  HRESULT STDMETHODCALLTYPE EndOfStream() override;

 private:
  CBaseRenderer* const owner_;
};

class CBaseRenderer : public base_filter_t, public IAMFilterMiscFlags {
 public:
  CBaseRenderer(const CLSID& clsid, const wchar_t* name);
  ~CBaseRenderer() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return base_filter_t::QueryInterface(riid, out); }
  ULONG STDMETHODCALLTYPE AddRef() override { return base_filter_t::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return base_filter_t::Release(); }
  // IAMFilterMiscFlags: a renderer.
  ULONG STDMETHODCALLTYPE GetMiscFlags() override;

  // Stop and Pause end the streaming thread's waits; Run releases held samples.
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;

  int pin_count() override { return 1; }
  base_pin_t* pin(int index) override;

  // The derived renderer's decisions.
  virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
  // Waits until the sample is due; false when a stop or a flush ended the wait (the sample is dropped).
  // By default a sample is due when the clock reaches its start time; without a clock at once.
  virtual bool ScheduleSample(IMediaSample* sample);
  // Stream calls of the input pin.
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT EndOfStream();

  // One sample of the input pin: held while paused, scheduled, rendered.
  HRESULT Receive(IMediaSample* sample);

  renderer_input_pin_t& input() { return input_; }

 protected:
  HRESULT query_interface(REFIID riid, void** out) override;

  // Waits while the stream time `due` lies `lead` or more ahead of the clock (a lead of 1 waits until the
  // clock reaches `due`); false when a stop or a flush ended the wait. Without a clock it returns at once.
  bool wait_for_clock(REFERENCE_TIME due, REFERENCE_TIME lead);
  // Waits `ms` or until a stop or a flush; true when one came.
  bool interrupted(DWORD ms);
  // Waits while paused; false when a stop or a flush ended the wait.
  bool wait_for_run();

 private:
  renderer_input_pin_t input_;
  seeking_passthru_t seeking_;
  handle_t interrupt_;  // manual reset: set while stopped or flushing
  handle_t running_;    // manual reset: set while running
  std::atomic<REFERENCE_TIME> last_stop_{0};
  std::atomic<bool> has_stop_{false};
};

}  // namespace g_t
