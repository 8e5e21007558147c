// The test's audio endpoint: the endpoint, its property store and volume, and one audio client object that
// is also its render client and its two stream volumes. Called on the renderer's threads, under its lock.
#include "tests/playback/fake_endpoint.h"

#include <propsys.h>

#include <algorithm>
#include <cstring>

namespace playback_test {

namespace {

// GetValue compares the whole key, GUID and number, so a request that differs in either part gets
// an empty value and not the device format.
constexpr PROPERTYKEY device_format_key = {{0xf19f064d, 0x082c, 0x4e27, {0xbc, 0x73, 0x68, 0x82, 0xa1, 0xbb, 0x8e, 0x4c}}, 0};

// Argument order matters at the call sites: the table's stored format comes first, the format the
// renderer passed comes second.
bool same(const g_t::wave_format_t& a, const WAVEFORMATEX* b) { return g_t::same_format(a, b); }

// Reference counting for the objects that have a single interface. The count starts at one, so
// whoever calls new hands that first reference straight to the caller without an AddRef.
template <class I>
struct com_object_t : I {
  std::atomic<ULONG> refs{1};
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // The new count is kept in a local because refs is gone once the object has deleted itself.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs;
    if (n == 0) delete this;
    return n;
  }
  // Makes the delete in Release reach the derived destructor; endpoint_volume_t gives its endpoint
  // back there, and store_t frees its format.
  virtual ~com_object_t() = default;
};

// A read-only store with one property. It keeps its own copy of the format, so it needs no
// reference to the endpoint and no lock.
class store_t : public com_object_t<IPropertyStore> {
 public:
  explicit store_t(g_t::wave_format_t f) : format_(std::move(f)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IPropertyStore)) {
      *out = static_cast<IPropertyStore*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetCount(DWORD* n) override {
    *n = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* v) override {
    ::PropVariantInit(v);
    // An unknown key succeeds with an empty value, and so does the right key when the table has no
    // device format. A caller therefore has to look at vt, not only at the result.
    if (!IsEqualPropertyKey(key, device_format_key) || format_.empty()) return S_OK;  // VT_EMPTY
    v->vt = VT_BLOB;
    v->blob.cbSize = static_cast<ULONG>(format_.size());
    // The blob comes from the COM task allocator because the caller frees it with
    // PropVariantClear.
    v->blob.pBlobData = static_cast<BYTE*>(::CoTaskMemAlloc(format_.size()));
    std::memcpy(v->blob.pBlobData, format_.data(), format_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Commit() override { return E_ACCESSDENIED; }

 private:
  g_t::wave_format_t format_;
};

// Master level and mute live in the endpoint, not here, so every volume object activated from one
// endpoint reads and changes the same two values under its lock.
class endpoint_volume_t : public com_object_t<IAudioEndpointVolume> {
 public:
  // The reference keeps the endpoint, and with it the mutex these methods take, alive until this
  // object is gone.
  explicit endpoint_volume_t(fake_endpoint_t* e) : e_(e) { e_->AddRef(); }
  ~endpoint_volume_t() override { e_->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IAudioEndpointVolume)) {
      *out = static_cast<IAudioEndpointVolume*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The callback is neither kept nor called: a level or mute set through this interface sends no
  // notification.
  HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(IAudioEndpointVolumeCallback*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterControlChangeNotify(IAudioEndpointVolumeCallback*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* n) override {
    *n = 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(FLOAT, LPCGUID) override { return E_NOTIMPL; }
  // The level is stored as given, without clamping, and has no effect on the frames that client_t
  // records.
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(FLOAT level, LPCGUID) override {
    std::lock_guard<std::mutex> held(e_->lock);
    e_->master = level;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(FLOAT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(FLOAT* level) override {
    std::lock_guard<std::mutex> held(e_->lock);
    *level = e_->master;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, FLOAT, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT, FLOAT, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, FLOAT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT, FLOAT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMute(WINBOOL mute, LPCGUID) override {
    std::lock_guard<std::mutex> held(e_->lock);
    e_->mute = mute;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* mute) override {
    std::lock_guard<std::mutex> held(e_->lock);
    *mute = e_->mute;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT*, UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVolumeRange(FLOAT*, FLOAT*, FLOAT*) override { return E_NOTIMPL; }

 private:
  fake_endpoint_t* e_;
};

// The audio client, its render client and its two volumes in one object. Its buffer plays back in real
// time from Start on: the padding is what was written less what the clock has played since.
class client_t : public IAudioClient, public IAudioRenderClient, public ISimpleAudioVolume, public IAudioStreamVolume {
 public:
  // Each client holds a reference, because its calls lock the endpoint's mutex and add to the
  // endpoint's records.
  explicit client_t(fake_endpoint_t* e) : e_(e) { e_->AddRef(); }
  virtual ~client_t() { e_->Release(); }

  // IUnknown is answered with the IAudioClient base so that the object has one identity. The casts
  // are needed before the store into a void pointer, since each base sits at its own address
  // within the object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IAudioClient))
      *out = static_cast<IAudioClient*>(this);
    else if (riid == __uuidof(IAudioRenderClient))
      *out = static_cast<IAudioRenderClient*>(this);
    else if (riid == __uuidof(ISimpleAudioVolume))
      *out = static_cast<ISimpleAudioVolume*>(this);
    else if (riid == __uuidof(IAudioStreamVolume))
      *out = static_cast<IAudioStreamVolume*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // One count serves all four interfaces: a reference taken through the render client or a volume
  // keeps the whole client alive.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // IAudioClient
  HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE mode, DWORD, REFERENCE_TIME duration, REFERENCE_TIME,
                                       const WAVEFORMATEX* f, LPCGUID) override {
    std::lock_guard<std::mutex> held(e_->lock);
    // Only a successful call sets initialised_, so a client that was refused one format may try
    // again with another.
    if (initialised_) return AUDCLNT_E_ALREADY_INITIALIZED;
    const bool ok = accepts(mode, f);
    // Recorded before the refusal below returns, so tries() shows failed attempts as well as the
    // one that worked.
    e_->asked.push_back({mode == AUDCLNT_SHAREMODE_EXCLUSIVE, true, g_t::copy_format(f), ok});
    if (!ok) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    initialised_ = true;
    format_ = g_t::copy_format(f);
    e_->last_format = format_;
    // The duration counts units of 100 ns, 10,000,000 to the second. 1,000,000 units at 48000 Hz
    // give 4800 frames; a fraction of a frame is dropped.
    size_ = static_cast<UINT32>(duration * f->nSamplesPerSec / 10000000);
    block_ = f->nBlockAlign;
    // Sized in bytes for the whole buffer: 4800 frames of 4 bytes make 19200. GetBuffer hands out
    // its start each time, so it is a staging area and not a ring.
    scratch_.assign(size_t(size_) * block_, 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* n) override {
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    *n = size_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME* t) override {
    *t = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* n) override {
    std::lock_guard<std::mutex> held(e_->lock);
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    // The clock is brought up to date first. With 4800 frames written and 1200 played by now, the
    // padding is 3600.
    play();
    *n = static_cast<UINT32>(written_ - played_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* f,
                                              WAVEFORMATEX** closest) override {
    // No nearest format is ever suggested: an unsupported one is refused outright in both modes,
    // and the caller has nothing to free.
    if (closest) *closest = nullptr;
    std::lock_guard<std::mutex> held(e_->lock);
    const bool ok = accepts(mode, f);
    e_->asked.push_back({mode == AUDCLNT_SHAREMODE_EXCLUSIVE, false, g_t::copy_format(f), ok});
    return ok ? S_OK : AUDCLNT_E_UNSUPPORTED_FORMAT;
  }
  HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** f) override {
    std::lock_guard<std::mutex> held(e_->lock);
    // The mix format is the table's device format, copied into task memory that the caller must
    // free. Without one the call fails and leaves the output pointer untouched.
    if (e_->table.device_format.empty()) return E_FAIL;
    *f = static_cast<WAVEFORMATEX*>(::CoTaskMemAlloc(e_->table.device_format.size()));
    std::memcpy(*f, e_->table.device_format.data(), e_->table.device_format.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* d, REFERENCE_TIME* m) override {
    // In units of 100 ns: a default period of 10 ms and a minimum of 3 ms. Either pointer may be
    // null.
    if (d) *d = 100000;
    if (m) *m = 30000;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Start() override {
    std::lock_guard<std::mutex> held(e_->lock);
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    if (started_) return AUDCLNT_E_NOT_STOPPED;
    // The clock reading is taken anew at each start, so the time before it, or between a stop and
    // a restart, does not count as played.
    started_ = true;
    ::QueryPerformanceCounter(&last_);
    ++e_->start_count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    std::lock_guard<std::mutex> held(e_->lock);
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    // Must come before started_ is cleared: play() does nothing on a stopped stream, and the time
    // since the last look would be lost.
    play();
    started_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetService(REFIID riid, void** out) override {
    // Services exist only after Initialize. The reference for the caller is taken by
    // QueryInterface.
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    if (riid == __uuidof(IAudioClient)) return E_NOINTERFACE;
    return QueryInterface(riid, out);
  }

  // IAudioRenderClient
  HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 n, BYTE** data) override {
    std::lock_guard<std::mutex> held(e_->lock);
    // Frames played since the last call free their room before the request is measured.
    play();
    // With a size of 4800, 6000 written and 2400 played, 3600 are queued and 1200 fit; 1201 are
    // refused. Before Initialize the size is 0, so only a request for 0 frames passes.
    if (n > size_ - (written_ - played_)) return AUDCLNT_E_BUFFER_TOO_LARGE;
    std::fill(scratch_.begin(), scratch_.end(), 0xCD);  // what the renderer leaves unwritten shows
    *data = scratch_.data();
    return S_OK;
  }
  // Takes the frames over from scratch_ into the endpoint's record. The count must not exceed what
  // GetBuffer granted, since the copy reads that many frames from the start of scratch_.
  HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 n, DWORD flags) override {
    std::lock_guard<std::mutex> held(e_->lock);
    const size_t bytes = size_t(n) * block_;
    // For a silent packet zeros are recorded, whatever scratch_ holds; the renderer need not have
    // written it, and it would still carry the 0xCD fill.
    if (flags & AUDCLNT_BUFFERFLAGS_SILENT)
      e_->bytes.insert(e_->bytes.end(), bytes, 0);
    else
      e_->bytes.insert(e_->bytes.end(), scratch_.begin(), scratch_.begin() + bytes);
    // The endpoint's total runs over all its clients, while written_ counts this stream alone and
    // is what play() measures against.
    e_->frames += n;
    written_ += n;
    return S_OK;
  }

  // ISimpleAudioVolume
  HRESULT STDMETHODCALLTYPE SetMasterVolume(float level, LPCGUID) override {
    // The level is only remembered. Recorded bytes stay as the renderer wrote them, so a test sees
    // the samples before any stream volume.
    simple_ = level;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolume(float* level) override {
    *level = simple_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMute(WINBOOL, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMute(WINBOOL* m) override {
    *m = FALSE;
    return S_OK;
  }

  // IAudioStreamVolume
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT32* n) override {
    *n = static_cast<UINT32>(channel_levels().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetChannelVolume(UINT32 c, const float level) override {
    // The call to channel_levels() also fills levels_ on first use, so it has to come before the
    // indexing below.
    if (c >= channel_levels().size()) return E_INVALIDARG;
    levels_[c] = level;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetChannelVolume(UINT32 c, float* level) override {
    if (c >= channel_levels().size()) return E_INVALIDARG;
    *level = levels_[c];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllVolumes(UINT32 n, const float* v) override {
    // A count that differs from the stream's channels is no error: 6 values for a stereo stream
    // set two levels and the rest are ignored.
    for (UINT32 c = 0; c < n && c < channel_levels().size(); ++c) levels_[c] = v[c];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAllVolumes(UINT32 n, float* v) override {
    for (UINT32 c = 0; c < n && c < channel_levels().size(); ++c) v[c] = levels_[c];
    return S_OK;
  }

 private:
  // Reads the endpoint's table, so the callers hold its lock. Shared mode takes exactly the device
  // format, and only if the table allows it; exclusive mode takes whatever the list names.
  bool accepts(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* f) const {
    if (mode == AUDCLNT_SHAREMODE_SHARED) return e_->table.shared && same(e_->table.device_format, f);
    for (const g_t::wave_format_t& x : e_->table.exclusive)
      if (same(x, f)) return true;
    return false;
  }
  // Advances what the device has played by the time since the last look.
  void play() {
    // A started stream has been initialised, so format_ is filled by the time its sample rate is
    // read below.
    if (!started_) return;
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    const uint64_t rate = g_t::as_format(format_)->nSamplesPerSec;
    // Whole frames since last_: with a counter of 10 MHz at 48000 Hz, 100,000 ticks make 480
    // frames.
    const uint64_t frames = uint64_t(now.QuadPart - last_.QuadPart) * rate / uint64_t(frequency.QuadPart);
    // Less than one frame has passed. last_ stays put, so that these ticks count at the next look.
    if (frames == 0) return;
    // Moves on only by the ticks of the whole frames, not to now. 10,300 ticks at 10 MHz and 48000
    // Hz are 49 frames, or 10,208 ticks; the other 92 carry over, so frequent calls don't slow the
    // clock.
    last_.QuadPart += static_cast<LONGLONG>(frames * uint64_t(frequency.QuadPart) / rate);
    // With 4800 written, 4700 played and 480 more due, 380 frames had nothing to play. Time before
    // the first write is left out.
    if (written_ > 0 && played_ + frames > written_) e_->starved += played_ + frames - written_;
    // Capped so that played_ never passes written_; the unsigned differences in GetCurrentPadding
    // and GetBuffer rely on it.
    played_ = std::min(written_, played_ + frames);
    e_->played = played_;
  }
  // Filled with full level once the format is known and then kept, so levels already set survive.
  // Before Initialize it is empty: the channel count is 0 and setting a single channel is refused.
  std::vector<float>& channel_levels() {
    if (levels_.empty() && !format_.empty()) levels_.assign(g_t::as_format(format_)->nChannels, 1.0f);
    return levels_;
  }

  std::atomic<ULONG> refs_{1};
  fake_endpoint_t* e_;
  bool initialised_ = false, started_ = false;
  g_t::wave_format_t format_;
  UINT32 size_ = 0, block_ = 0;
  uint64_t written_ = 0, played_ = 0;
  // The counter value up to which time has been turned into played or starved frames.
  LARGE_INTEGER last_{};
  std::vector<uint8_t> scratch_;
  float simple_ = 1.0f;
  std::vector<float> levels_;
};

}  // namespace

fake_endpoint_t* fake_endpoint_t::create(fake_endpoint_table_t table) { return new fake_endpoint_t(std::move(table)); }

// Clients and volume objects hold references too, so the endpoint goes away only after the last of
// them.
ULONG fake_endpoint_t::Release() {
  const ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

HRESULT fake_endpoint_t::QueryInterface(REFIID riid, void** out) {
  if (riid == __uuidof(IUnknown) || riid == __uuidof(IMMDevice)) {
    *out = static_cast<IMMDevice*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Every activation makes a new object whose first reference goes to the caller. Each client can be
// initialised once, while the records of all of them gather in this endpoint.
HRESULT fake_endpoint_t::Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) {
  if (iid == __uuidof(IAudioClient)) {
    *out = static_cast<IAudioClient*>(new client_t(this));
    return S_OK;
  }
  if (iid == __uuidof(IAudioEndpointVolume)) {
    *out = static_cast<IAudioEndpointVolume*>(new endpoint_volume_t(this));
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT fake_endpoint_t::OpenPropertyStore(DWORD, IPropertyStore** out) {
  std::lock_guard<std::mutex> held(lock);
  *out = new store_t(table.device_format);
  return S_OK;
}

HRESULT fake_endpoint_t::GetId(LPWSTR* id) {
  static const wchar_t name[] = L"fake endpoint";
  *id = static_cast<LPWSTR>(::CoTaskMemAlloc(sizeof name));
  // The size is in bytes and includes the terminating null, so the copied name is complete.
  std::memcpy(*id, name, sizeof name);
  return S_OK;
}

HRESULT fake_endpoint_t::GetState(DWORD* state) {
  *state = DEVICE_STATE_ACTIVE;
  return S_OK;
}

// Returns a copy made under the lock, so a test may walk it while the renderer's threads go on
// adding entries.
std::vector<fake_try_t> fake_endpoint_t::tries() {
  std::lock_guard<std::mutex> held(lock);
  return asked;
}

g_t::wave_format_t fake_endpoint_t::stream_format() {
  std::lock_guard<std::mutex> held(lock);
  return last_format;
}

std::vector<uint8_t> fake_endpoint_t::written() {
  std::lock_guard<std::mutex> held(lock);
  return bytes;
}

uint64_t fake_endpoint_t::frames_written() {
  std::lock_guard<std::mutex> held(lock);
  return frames;
}

// Grows only when a client call runs play(), so starvation since the last such call is not in it
// yet.
uint64_t fake_endpoint_t::frames_starved() {
  std::lock_guard<std::mutex> held(lock);
  return starved;
}

uint64_t fake_endpoint_t::frames_played() {
  std::lock_guard<std::mutex> held(lock);
  return played;
}

// Counts each successful Start of all clients, restarts after a Stop included.
int fake_endpoint_t::starts() {
  std::lock_guard<std::mutex> held(lock);
  return start_count;
}

}  // namespace playback_test
