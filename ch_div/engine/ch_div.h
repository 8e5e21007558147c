// The channel divider's audio engine, one per start of playing: the crossover DSP object, one input
// endpoint (line in, or a render endpoint captured in loopback) and one output device (WASAPI shared or
// exclusive, or DirectSound), opened by the constructor and released by the destructor, both on the UI
// thread. The streaming threads, started by the main window after a successful construction, only read
// what construction set up; `running` is the one flag they poll.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <audioclient.h>
#include <dsound.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "core/settings/ch_div_params.h"
#include "dsp/ch_div_inner.h"
#include "dsp/transform.h"
#include "dsp/wave_format.h"

namespace g_t {

// One device that DirectSound enumeration reported; the primary device has no GUID.
struct dsound_device_t {
  std::optional<GUID> guid;
  std::wstring description;
};

// The device a DirectSound output name chooses: the first whose description equals the name after
// "DirectSound: " exactly; null (the default device) for no match or another prefix.
const GUID* choose_dsound_device(const std::vector<dsound_device_t>& devices, const std::wstring& output_name);

// A format the audio system allocated.
struct co_task_deleter_t {
  void operator()(void* p) const { ::CoTaskMemFree(p); }
};
using co_task_format_t = std::unique_ptr<WAVEFORMATEX, co_task_deleter_t>;

class ch_div_t {
 public:
  // Opens the output for `profile`'s output name, then the input `input_name` ("Line in: " or "Loopback: "
  // + friendly name; read only while the engine is built). A device that is missing or refuses its format
  // leaves `running` false, which the caller tests at once. `main_window` is the window DirectSound
  // cooperates with. COM must be initialised on the calling thread.
  ch_div_t(HWND main_window, const ch_div_params_t& profile, const wchar_t* input_name);
  // Stops and joins both streaming threads, then releases everything; on the thread that built the engine.
  ~ch_div_t();
  ch_div_t(const ch_div_t&) = delete;
  ch_div_t& operator=(const ch_div_t&) = delete;

  HWND main_window = nullptr;
  std::unique_ptr<ch_div_inner_t> dsp;
  bool is_wasapi = false;            // the output name begins with "Wasapi: " or "Wasapi-E: "
  bool is_shared = false;            // WASAPI shared mode in effect (also after exclusive mode fell back)
  bool is_shared_requested = false;  // the profile asked for shared mode

  com_ptr_t<IMMDevice> output_dev;
  com_ptr_t<IAudioClient> output_audio_client;
  com_ptr_t<IAudioRenderClient> output_render_client;
  com_ptr_t<ISimpleAudioVolume> output_audio_volume;
  com_ptr_t<IAudioStreamVolume> output_stream_volume;    // volume when shared mode was requested
  com_ptr_t<IAudioEndpointVolume> output_dev_volume;     // volume when exclusive mode was requested
  wave_format_t output_device_format;                    // the endpoint's engine device format
  wave_format_t output_format;                           // the format the output stream opened with
  com_ptr_t<IDirectSound8> output_dsound_dev;
  com_ptr_t<IDirectSoundBuffer> output_dsound_buffer;
  uint32_t output_dsound_buffer_bytes = 0;
  std::unique_ptr<transform_t> output_transform;  // DSP output format to output_format, WASAPI shared only

  bool is_loopback = false;
  const wchar_t* input_name = nullptr;  // borrowed while the engine is built, null afterwards
  com_ptr_t<IMMDevice> input_dev;
  co_task_format_t input_dev_format;  // the mix format as 32-bit integer PCM
  com_ptr_t<IAudioClient> input_audio_client;
  com_ptr_t<IAudioCaptureClient> input_capture_client;
  com_ptr_t<IAudioEndpointVolume> input_dev_volume;
  HANDLE mmcss_task = nullptr;  // the constructing thread's registration with the scheduler's "Audio" task
  REFERENCE_TIME input_device_period = 0;

  CRITICAL_SECTION lock;  // guards the packet queue and the volume services
  std::atomic<bool> running{true};
  handle_t input_thread, output_thread;  // set by the main window when it starts the threads
  double pre_volume = 1.0;
  double soft_volume = 1.0;

 private:
  bool init_input_device();
  bool init_output_device_wasapi();
  bool init_output_device_dsound();
  // The output stream's format and services once the client is initialised; starts the stream.
  void finish_wasapi_output();
};

}  // namespace g_t
