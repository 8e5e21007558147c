// The channel divider's audio engine, one per start of playing: the crossover DSP object, one input
// endpoint (line in, or a render endpoint captured in loopback), one output device (WASAPI shared or
// exclusive, or DirectSound), the packet queue between its two streaming threads, and the output's volume.
// Constructed and destroyed on the UI thread, which also calls the volume operations; the input thread
// appends captured packets to the queue, the output thread processes, converts and plays them. `lock` guards
// the queue and the volume services; `running`, `pre_volume` and `soft_volume` are atomics.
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

#include "ch_div/engine/engine_failures.h"
#include "ch_div/engine/sample_steps.h"
#include "ch_div/engine/stream_rules.h"
#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "core/settings/ch_div_params.h"
#include "dsp/object/ch_div_inner.h"
#include "dsp/object/transform.h"
#include "dsp/object/wave_format.h"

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

// How the output thread turns a processed packet into device frames; fixed once both devices are open.
struct output_plan_t {
  // The DSP delivers extended samples that the engine scales and quantises itself: DirectSound, or WASAPI
  // at the DSP's rate and channel count.
  bool direct = false;
  bool dsound = false;
  // WASAPI shared mode and not direct: processed packets run through `output_transform`.
  bool convert = false;
  // Not direct, not shared, and the DSP's samples are laid out otherwise than the device's.
  bool convert_containers = false;
  uint32_t input_frame_bytes = 0;  // capture format
  uint32_t dsp_channels = 0;
  uint32_t dsp_frame_bytes = 0;  // 12-byte extended samples when direct, else the DSP's output format
  sample_layout_t dsp_layout;
  uint32_t channels = 0;  // device frame
  uint32_t device_frame_bytes = 0;
  sample_layout_t device_layout;
  uint32_t device_rate = 0;
};

class ch_div_t {
 public:
  // A captured packet, owned by the queue from the input thread's append until the output thread has
  // copied all of it out (or dropped it).
  struct packet_t {
    std::vector<uint8_t> data;  // captured bytes; then the DSP's output; then the output format's bytes
    uint32_t frames = 0;        // frames in `data`
    uint32_t consumed = 0;      // output frames of `data` already copied to the device
    uint32_t input_frames = 0;  // the captured frame count; kept for the latency cap
    bool processed = false;
    bool converted = false;
  };
  using packet_list_t = std::vector<std::unique_ptr<packet_t>>;

  // The output thread's state in one render loop.
  struct render_state_t {
    uint32_t idle = 100000;  // consecutive empty takes; this start value makes every start pre-buffer
    int last_quarter = 3;    // DirectSound: the quarter filled last
    uint32_t write_offset = 0;  // DirectSound: byte offset of the next write, three quarters at the start
  };

  // Opens the output for `profile`'s output name, then the input `input_name` ("Line in: " or "Loopback: "
  // + friendly name; read only while the engine is built). A device that is missing, refuses its format or
  // cannot be opened leaves `running` false, which the caller tests at once; in the last case
  // `open_failure` says which device and why. `main_window` is the window DirectSound cooperates with. COM
  // must be initialised on the calling thread.
  ch_div_t(HWND main_window, const ch_div_params_t& profile, const wchar_t* input_name);
  // Stops and joins both streaming threads, then releases everything; on the thread that built the engine.
  ~ch_div_t();
  ch_div_t(const ch_div_t&) = delete;
  ch_div_t& operator=(const ch_div_t&) = delete;

  // What the main window does once the engine runs: starts the input and output threads.
  void start_threads();
  static DWORD WINAPI input_thread_entry(void* engine);
  static DWORD WINAPI output_thread_entry(void* engine);

  // Bodies of the two streaming threads; each returns once `running` is false.
  void input_thread_main();
  void output_thread_main();
  // One pass of each loop (the bodies repeat them; tests call them one at a time with stand-in streams); each
  // returns the milliseconds to sleep before the next.
  DWORD capture_pass(silence_gate_t& gate);
  DWORD render_wasapi_pass(render_state_t& state);
  DWORD render_dsound_pass(render_state_t& state);
  // The render loops' start state for this output.
  render_state_t initial_render_state() const;

  // The output's volume scalar: the stream's channel 0 when shared mode was requested, else the endpoint's
  // master level; 1.0 when the service is missing or does not answer. For WASAPI outputs.
  float get_volume();
  // Sets every channel of the stream (shared mode requested) or the endpoint's master level; WASAPI only.
  void set_volume(float scalar);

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
  // Which chosen device could not be opened and why, for the window; empty when none failed that way.
  engine_failure::device_failure_t open_failure;
  handle_t input_thread, output_thread;  // set by the main window when it starts the threads
  // Written by the UI thread (a new setting) and lowered by the output thread's clip guards.
  std::atomic<double> pre_volume{1.0};
  // 0.0 to 1.0, written by the UI thread while the soft-volume switch is on.
  std::atomic<double> soft_volume{1.0};
  // Error feedback per output channel, of the integer gain and of the quantiser; never reset.
  double gain_error[16] = {};
  long double quantise_error[16] = {};
  output_plan_t plan;      // set by the constructor, read by the output thread
  packet_list_t packets;  // oldest first; guarded by `lock`
  // Destroyed packets kept for reuse, so that streaming does not allocate; guarded by `lock`.
  packet_list_t spare_packets;

 private:
  // Sizes the queue and the packets for the opened devices; false for an output the error states cannot
  // serve (more than 16 channels).
  bool prepare_streaming();
  void queue_capture(const uint8_t* data, uint32_t frames, bool silent, silence_gate_t& gate);
  // Output thread, on the queue.
  packet_t* take_packet(render_state_t& state);
  void process_packet(packet_t& p);
  void destroy_front();
  void recycle(std::unique_ptr<packet_t> p);
  void prebuffer(render_state_t& state);
  enum class fill_end_t { full, ran_dry, needs_prebuffer };
  // Fills device frames from `written` up to `room` with the packets of the queue. Where pre-buffering must
  // start, it returns when `stop_for_prebuffer`, else pre-buffers in place and goes on.
  fill_end_t fill(uint8_t* device, uint32_t& written, uint32_t room, render_state_t& state, bool stop_for_prebuffer);
  // Copies from the front packet `p` into the device buffer; removes the packet once all of it is copied.
  void copy_from(packet_t& p, uint8_t* device, uint32_t& written, uint32_t space);
  void write_frames(const uint8_t* source, uint32_t n, uint8_t* dest);
  void render_wasapi();
  void render_dsound();

  std::vector<uint8_t> scratch;  // the output thread's processing target, swapped into the packet

  bool init_input_device();
  bool init_output_device_wasapi();
  bool init_output_device_dsound();
  // The output stream's services once the client is initialised; starts the stream. False when the device
  // refused one.
  bool finish_wasapi_output();
  // A new audio client on `output_dev`; false (no client) when the device refused it.
  bool activate_client();
  // A call on the chosen output device: false, with `open_failure` set, when it failed.
  bool output_call(HRESULT hr, const wchar_t* step);
};

}  // namespace g_t
