// Stand-ins for the audio system's stream objects, for tests that drive one pass of the engine's loops at a
// time: a DirectSound buffer with settable cursors, a WASAPI render stream that keeps what it was given,
// and a capture stream that hands out one prepared packet. They live on the test's stack: reference counts
// are kept but never free anything. Test thread.
#pragma once
#include <windows.h>
#include <audioclient.h>
#include <dsound.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace g_t::test {

template <class I>
struct fake_unknown_t : I {
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

// A looping buffer whose play and write cursors the test sets.
struct fake_dsound_buffer_t : fake_unknown_t<IDirectSoundBuffer> {
  std::vector<uint8_t> bytes;
  DWORD play = 0, write = 0;
  std::vector<std::pair<DWORD, DWORD>> locks;  // offset, size
  int unlocks = 0;

  explicit fake_dsound_buffer_t(size_t size, uint8_t fill) : bytes(size, fill) {}

  HRESULT STDMETHODCALLTYPE GetCurrentPosition(DWORD* p, DWORD* w) override {
    if (p) *p = play;
    if (w) *w = write;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD size, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD) override {
    if (size == 0 || uint64_t(offset) + size > bytes.size()) return DSERR_INVALIDPARAM;
    locks.emplace_back(offset, size);
    *p1 = bytes.data() + offset;
    *n1 = size;
    if (p2) *p2 = nullptr;
    if (n2) *n2 = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unlock(void*, DWORD, void*, DWORD) override {
    ++unlocks;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCaps(DSBCAPS*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVolume(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPan(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFrequency(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStatus(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(IDirectSound*, const DSBUFFERDESC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Play(DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFormat(const WAVEFORMATEX*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVolume(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPan(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFrequency(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Restore() override { return S_OK; }
};

// A render stream of `size` frames whose device plays nothing back: the padding stays where the test puts
// it. What each ReleaseBuffer submits is appended to `played`.
struct fake_render_stream_t {
  struct client_t : fake_unknown_t<IAudioClient> {
    UINT32 size = 0, padding = 0;
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* n) override {
      *n = size;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* n) override {
      *n = padding;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD, REFERENCE_TIME, REFERENCE_TIME, const WAVEFORMATEX*,
                                         LPCGUID) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX**) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Start() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetService(REFIID, void** out) override {
      *out = nullptr;
      return E_NOINTERFACE;
    }
  };
  struct render_t : fake_unknown_t<IAudioRenderClient> {
    uint32_t frame_bytes = 0;
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> played;
    std::vector<UINT32> releases;  // frames of each release
    bool held = false;
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override {
      if (held) return AUDCLNT_E_OUT_OF_ORDER;
      // Stale bytes, as a real buffer may hold.
      buffer.assign(size_t(frames) * frame_bytes, 0x55);
      *data = buffer.data();
      held = true;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames, DWORD) override {
      if (!held) return AUDCLNT_E_OUT_OF_ORDER;
      played.insert(played.end(), buffer.begin(), buffer.begin() + size_t(frames) * frame_bytes);
      releases.push_back(frames);
      held = false;
      return S_OK;
    }
  };
  client_t client;
  render_t render;
};

// A capture stream that hands out the prepared packet once, then reports an empty buffer.
struct fake_capture_client_t : fake_unknown_t<IAudioCaptureClient> {
  std::vector<uint8_t> packet;
  UINT32 frames = 0;
  DWORD flags = 0;
  std::vector<UINT32> releases;
  HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* n, DWORD* f, UINT64*, UINT64*) override {
    *data = packet.data();
    *n = frames;
    *f = flags;
    const HRESULT result = frames ? S_OK : AUDCLNT_S_BUFFER_EMPTY;
    frames = 0;
    return result;
  }
  HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 n) override {
    releases.push_back(n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* n) override {
    *n = frames;
    return S_OK;
  }
};

}  // namespace g_t::test
