// The Media Foundation duration probe; the caller's thread, Invoke on a work-queue thread.
#include "playback/player/filters/mf_player.h"

#include <mfapi.h>
#include <mferror.h>

#include "core/base/cs.h"

namespace mf {

// Reads a media item's duration through a media session and a source resolver, without playing
// anything. probe_duration runs create, open and shut_down in turn on the caller's thread, while
// Invoke fetches the session's events on a work-queue thread and asks for the next one until the
// session reports that it has closed. The two threads meet at the session pointer, which is copied
// under the lock, and at the close event, which close_session waits for.
std::atomic<long> CPlayer::live_{0};

CPlayer::CPlayer() {
  ::InitializeCriticalSection(&lock_);
  ++live_;
}

CPlayer::~CPlayer() {
  shut_down();
  ::DeleteCriticalSection(&lock_);
  --live_;
}

g_t::com_ptr_t<CPlayer> CPlayer::create() {
  g_t::com_ptr_t<CPlayer> player;
  player.attach(new CPlayer());
  // Returning early drops the only reference, so the destructor cleans up; it calls MFShutdown
  // only if started_ was set, which keeps startup and shutdown calls paired.
  if (FAILED(::MFStartup(MF_VERSION, MFSTARTUP_FULL))) return {};
  player->started_ = true;
  player->close_event_.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!player->close_event_) return {};
  return player;
}

HRESULT CPlayer::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid != IID_IUnknown && riid != IID_IMFAsyncCallback) return E_NOINTERFACE;
  *out = static_cast<IMFAsyncCallback*>(this);
  AddRef();
  return S_OK;
}

ULONG CPlayer::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG CPlayer::Release() {
  const long left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CPlayer::Invoke(IMFAsyncResult* result) {
  g_t::com_ptr_t<IMFMediaSession> session;
  {
    // The local copy holds its own reference, so the session outlives this call even if
    // close_session resets the member meanwhile.
    g_t::lock_t held(&lock_);
    session = session_;
  }
  if (!session) return S_OK;
  g_t::com_ptr_t<IMFMediaEvent> event;
  if (FAILED(session->EndGetEvent(result, event.put()))) return S_OK;
  MediaEventType type = MEUnknown;
  event->GetType(&type);
  if (type == MESessionClosed) {
    ::SetEvent(close_event_.get());
    return S_OK;
  }
  session->BeginGetEvent(this, nullptr);
  return S_OK;
}

HRESULT CPlayer::open(const wchar_t* path) {
  close_session();
  g_t::com_ptr_t<IMFMediaSession> session;
  HRESULT hr = ::MFCreateMediaSession(nullptr, session.put());
  if (FAILED(hr)) return hr;
  {
    g_t::lock_t held(&lock_);
    session_ = session;
  }
  hr = session->BeginGetEvent(this, nullptr);
  if (FAILED(hr)) return hr;
  state_ = ready;

  g_t::com_ptr_t<IMFSourceResolver> resolver;
  hr = ::MFCreateSourceResolver(resolver.put());
  if (FAILED(hr)) return hr;
  MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
  g_t::com_ptr_t<IUnknown> object;
  hr = resolver->CreateObjectFromURL(path, MF_RESOLUTION_MEDIASOURCE, nullptr, &type, object.put());
  if (FAILED(hr)) return hr;
  hr = object.query(source_);
  if (FAILED(hr)) return hr;
  g_t::com_ptr_t<IMFPresentationDescriptor> descriptor;
  hr = source_->CreatePresentationDescriptor(descriptor.put());
  if (FAILED(hr)) return hr;
  UINT64 duration = 0;
  // A source that states no duration makes open fail, and duration_ keeps its previous value.
  hr = descriptor->GetUINT64(MF_PD_DURATION, &duration);
  if (FAILED(hr)) return hr;
  duration_ = duration;
  return S_OK;
}

void CPlayer::close_session() {
  g_t::com_ptr_t<IMFMediaSession> session;
  {
    // The lock covers only the copy. Invoke needs it before it can signal the close event, so
    // holding it across the wait below would use up the full time-out.
    g_t::lock_t held(&lock_);
    session = session_;
  }
  if (session) {
    state_ = closing;
    if (SUCCEEDED(session->Close())) ::WaitForSingleObject(close_event_.get(), 5000);
  }
  // Close is asynchronous, so the source is shut down only after the wait, when the session should
  // have finished with it.
  if (source_) source_->Shutdown();
  if (session) session->Shutdown();
  {
    g_t::lock_t held(&lock_);
    session_.reset();
  }
  source_.reset();
  state_ = closed;
}

void CPlayer::shut_down() {
  close_session();
  if (started_) {
    started_ = false;
    ::MFShutdown();
  }
}

bool probe_duration(const wchar_t* path, uint64_t* duration) {
  g_t::com_ptr_t<CPlayer> player = CPlayer::create();
  if (!player) return false;
  const bool ok = SUCCEEDED(player->open(path));
  if (ok) *duration = player->duration();
  player->shut_down();
  return ok;
}

}  // namespace mf
