// The Media Foundation duration probe: a media session object whose only use here is to read an audio
// item's duration from its media source's presentation descriptor. Made, used and shut down on the
// caller's thread; the session's events arrive on a Media Foundation work-queue thread.
#pragma once
#include <windows.h>
#include <mfidl.h>

#include <atomic>
#include <cstdint>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"

namespace mf {

class CPlayer : public IMFAsyncCallback {
 public:
  // Starts Media Foundation and makes the close event; null when either fails.
  static g_t::com_ptr_t<CPlayer> create();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetParameters(DWORD* flags, DWORD* queue) override { return E_NOTIMPL; }
  // Takes the session's event: MESessionClosed signals the close event, any other asks for the next.
  HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override;

  // Opens a media session and resolves `path` to a media source; on success its duration (100 ns) is in
  // duration().
  HRESULT open(const wchar_t* path);
  uint64_t duration() const { return duration_; }

  // Closes the session (waiting at most 5 s for it to say so), shuts the source and the session down and
  // ends Media Foundation. The pending event request holds a reference to this object, so the owner
  // calls this before its last release; the destructor does it too. Once only.
  void shut_down();

  // Objects alive in the process (so that a test can see that a probe leaves none behind).
  static long live() { return live_.load(); }

  enum state_t { closed = 0, ready, open_pending, started, paused, stopped, closing };

 private:
  CPlayer();
  virtual ~CPlayer();
  void close_session();

  std::atomic<long> refs_{1};
  CRITICAL_SECTION lock_;  // guards the session pointer against the event thread
  g_t::com_ptr_t<IMFMediaSession> session_;
  g_t::com_ptr_t<IMFMediaSource> source_;
  std::atomic<int> state_{closed};
  g_t::handle_t close_event_;  // auto-reset
  uint64_t duration_ = 0;
  bool started_ = false;  // MFStartup succeeded and MFShutdown is owed
  static std::atomic<long> live_;
};

// The duration of the item at `path` in 100 ns units by Media Foundation; false when any step fails.
bool probe_duration(const wchar_t* path, uint64_t* duration);

}  // namespace mf
