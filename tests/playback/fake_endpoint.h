// An audio endpoint of the test's own for the renderer: the endpoint with its property store, an audio
// client that accepts the formats of a table in each mode and plays its buffer back in real time, the render
// client, and the volume interfaces. It records every format it was asked about and every frame written.
// Reference counted like any COM object; its threads are the renderer's, so it locks itself.
#pragma once
#include <windows.h>
#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "dsp/object/wave_format.h"

namespace playback_test {

struct fake_endpoint_table_t {
  std::vector<g_t::wave_format_t> exclusive;  // formats the endpoint takes in exclusive mode
  g_t::wave_format_t device_format;           // the engine's device format (the property)
  bool shared = true;                         // whether shared mode takes the device format
};

// One question the renderer asked the endpoint.
struct fake_try_t {
  bool exclusive = false;
  bool initialise = false;  // Initialize, else IsFormatSupported
  g_t::wave_format_t format;
  bool accepted = false;
};

class fake_endpoint_t final : public IMMDevice {
 public:
  static fake_endpoint_t* create(fake_endpoint_table_t table);  // one reference

  // -- What the renderer did ----------------------------------------------------------------------------
  std::vector<fake_try_t> tries();
  // The format of the stream that was initialised last (empty before), and every frame written to it.
  g_t::wave_format_t stream_format();
  std::vector<uint8_t> written();
  uint64_t frames_written();
  // The frames of the stream played by its clock, as of the client's last call.
  uint64_t frames_played();
  // Frames of time the started stream had nothing left to play, once something had been written.
  uint64_t frames_starved();
  int starts();

  // IUnknown, IMMDevice
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) override;
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** out) override;
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override;
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override;

  // -- Used by the client objects ------------------------------------------------------------------------
  std::mutex lock;
  fake_endpoint_table_t table;
  std::vector<fake_try_t> asked;
  g_t::wave_format_t last_format;
  std::vector<uint8_t> bytes;
  uint64_t frames = 0;
  uint64_t played = 0;
  uint64_t starved = 0;
  int start_count = 0;
  float master = 1.0f;
  BOOL mute = FALSE;

 private:
  explicit fake_endpoint_t(fake_endpoint_table_t t) : table(std::move(t)) {}
  std::atomic<ULONG> refs_{1};
};

}  // namespace playback_test
