// The renderer's endpoint and audio client: opening endpoint number n, and (re)initialising the client in
// exclusive mode (with the 24-bit container retries) or in shared mode with the device format behind a
// converter. Called under the renderer lock from the window, channel and render threads.
#include <process.h>
#include <propsys.h>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/child/child_process.h"
#include "playback/renderer/renderer.h"

namespace g_t {

namespace {

// The engine's device format of an endpoint (PKEY_AudioEngine_DeviceFormat).
constexpr PROPERTYKEY device_format_key = {{0xf19f064d, 0x082c, 0x4e27, {0xbc, 0x73, 0x68, 0x82, 0xa1, 0xbb, 0x8e, 0x4c}}, 0};

// The endpoint buffer: 100 ms.
constexpr REFERENCE_TIME buffer_duration = 1000000;

wave_format_t read_device_format(IMMDevice* endpoint) {
  com_ptr_t<IPropertyStore> store;
  if (FAILED(endpoint->OpenPropertyStore(STGM_READ, store.put()))) return {};
  PROPVARIANT value;
  ::PropVariantInit(&value);
  wave_format_t format;
  if (SUCCEEDED(store->GetValue(device_format_key, &value)) && value.vt == VT_BLOB &&
      is_whole_wave_format(value.blob.pBlobData, value.blob.cbSize))
    format = copy_format(reinterpret_cast<const WAVEFORMATEX*>(value.blob.pBlobData));
  ::PropVariantClear(&value);
  return format;
}

// A WAVE_FORMAT_EXTENSIBLE format of 24 valid bits in `container` bits per sample.
bool is_extensible_24(const wave_format_t& f, uint32_t container) {
  const WAVEFORMATEX* w = as_format(f);
  if (!w || w->wFormatTag != WAVE_FORMAT_EXTENSIBLE || w->cbSize < 22) return false;
  return w->wBitsPerSample == container &&
         reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(w)->Samples.wValidBitsPerSample == 24;
}

void set_container(wave_format_t& f, uint32_t bits) {
  auto* w = reinterpret_cast<WAVEFORMATEX*>(f.data());
  w->wBitsPerSample = static_cast<WORD>(bits);
  w->nBlockAlign = static_cast<WORD>(w->nChannels * bits / 8);
  w->nAvgBytesPerSec = w->nBlockAlign * w->nSamplesPerSec;
}

}  // namespace

com_ptr_t<IMMDevice> active_endpoint(int index) {
  TRACE_ENTER();
  com_ptr_t<IMMDeviceEnumerator> de;
  TRACE(SUCCEEDED ( ::CoCreateInstance( __uuidof( MMDeviceEnumerator ), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS( de.put() ) ) ));
  com_ptr_t<IMMDeviceCollection> dc;
  TRACE(SUCCEEDED ( de->EnumAudioEndpoints( EDataFlow::eAll, DEVICE_STATE_ACTIVE, dc.put() ) ));
  com_ptr_t<IMMDevice> endpoint;
  UINT count = 0;
  if (index < 0 || FAILED(dc->GetCount(&count)) || UINT(index) >= count) return endpoint;
  dc->Item(static_cast<UINT>(index), endpoint.put());
  return endpoint;
}

bool renderer_t::construct(int index) {
  TRACE_ENTER();
  lock_t held(&cs);
  end_point = endpoint_source(index);
  if (!end_point) return false;
  device_format = read_device_format(end_point.get());
  TRACE(SUCCEEDED ( end_point->Activate( __uuidof( IAudioEndpointVolume ), CLSCTX_INPROC_SERVER, nullptr, endpoint_volume.put_void() ) ));
  TRACE(render_thread_handle.reset(reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, render_thread_proc, this, 0, nullptr))));
  ::SetThreadPriority(render_thread_handle.get(), THREAD_PRIORITY_TIME_CRITICAL);
  reaper_done.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  reaper_running = true;
  pool_run([this] { reaper(); });
  return true;
}

void renderer_t::release_clients() {
  render_client.reset();
  audio_client.reset();
  audio_volume.reset();
  stream_volume.reset();
}

bool renderer_t::reactivate_client() {
  // A client whose Initialize failed takes no second one.
  audio_client.reset();
  return SUCCEEDED(end_point->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, audio_client.put_void()));
}

bool renderer_t::init(sample_t* packet) {
  TRACE_ENTER();
  lock_t held(&cs);
  if (packet && !dsp && packet->has_type) {
    const WAVEFORMATEX* f = packet->wave_format();
    if (!f) {
      // A type the endpoint cannot take: silent (its packets are dropped) until a playable format comes.
      if (audio_client) audio_client->Stop();
      release_clients();
      return false;
    }
    if (initialized && same_format(requested_format, f)) return static_cast<bool>(render_client);
    requested_format = copy_format(f);
    if (audio_client) audio_client->Stop();
    initialized = false;
  } else if (!packet) {
    // The caller has just set requested_format (command 15 or 16): open the client for it anew.
    initialized = false;
  }
  if (initialized) return static_cast<bool>(render_client);
  if (audio_client) audio_client->Stop();
  release_clients();
  converter.reset();
  initialized = true;
  if (requested_format.empty() && dsp) requested_format = dsp->out_format;
  if (requested_format.empty() || !end_point) return false;
  TRACE(SUCCEEDED ( end_point->Activate( __uuidof(IAudioClient), CLSCTX_ALL, nullptr, audio_client.put_void() ) ));
  if (!((!shared_in_use && try_exclusive()) || open_shared())) {
    release_clients();
    return false;
  }
  // The index the player sends counts capture endpoints too; a client opened on one cannot render. It
  // stays silent, as for a format the endpoint cannot take, instead of ending the renderer.
  if (FAILED(audio_client->GetService(__uuidof(IAudioRenderClient), render_client.put_void()))) {
    release_clients();
    return false;
  }
  TRACE(SUCCEEDED ( audio_client->GetService( __uuidof(ISimpleAudioVolume), audio_volume.put_void() ) ));
  TRACE(SUCCEEDED ( audio_client->GetService( __uuidof(IAudioStreamVolume ), stream_volume.put_void() ) ));
  if (!stopped) audio_client->Start();
  return true;
}

bool renderer_t::try_exclusive() {
  format_in_use = requested_format;
  auto attempt = [this] {
    const WAVEFORMATEX* f = as_format(format_in_use);
    if (audio_client->IsFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, f, nullptr) != S_OK) return false;
    if (SUCCEEDED(audio_client->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, 0, buffer_duration, 0, f, nullptr))) return true;
    reactivate_client();
    return false;
  };
  if (attempt()) return true;
  // Devices differ in which container they take 24-bit samples in: try the other one.
  const bool was_32 = is_extensible_24(format_in_use, 32);
  if (is_extensible_24(format_in_use, 24)) {
    set_container(format_in_use, 32);
    if (audio_client && attempt()) return true;
  }
  if (was_32 || is_extensible_24(format_in_use, 32)) {
    set_container(format_in_use, 24);
    if (audio_client && attempt()) return true;
  }
  return false;
}

bool renderer_t::open_shared() {
  format_in_use = device_format;
  shared_in_use = true;
  if (device_format.empty() || !audio_client) return false;
  WAVEFORMATEX* closest = nullptr;
  const HRESULT supported =
      audio_client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, as_format(device_format), &closest);
  ::CoTaskMemFree(closest);  // a suggested closest format counts as a refusal
  if (supported != S_OK) return false;
  if (FAILED(audio_client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, buffer_duration, 0, as_format(device_format), nullptr)))
    return false;
  converter = make_transform();
  return converter->set_types(as_format(requested_format), as_format(format_in_use));
}

}  // namespace g_t
