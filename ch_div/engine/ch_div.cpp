// The audio engine's construction (output first, then input), the start of its two streaming threads and
// its destruction in release order. UI thread.
#include "ch_div/engine/ch_div.h"

#include <windows.h>
#include <avrt.h>

#include "ch_div/engine/device_names.h"
#include "core/base/thread_record.h"
#include "core/base/trace.h"

namespace g_t {

ch_div_t::ch_div_t(HWND main_window_, const ch_div_params_t& profile, const wchar_t* input_name_)
    : main_window(main_window_), input_name(input_name_) {
  TRACE_ENTER();
  ::InitializeCriticalSection(&lock);
  dsp = std::make_unique<ch_div_inner_t>();
  dsp->set_params(profile);
  dsp->update_formats();
  is_wasapi = g_t::is_wasapi(parse_output_name(dsp->current_params().output).kind);
  // Any output name without a WASAPI prefix, an empty one too, goes to DirectSound.
  bool opened = is_wasapi ? init_output_device_wasapi() : init_output_device_dsound();
  if (opened) opened = init_input_device();
  if (opened) opened = prepare_streaming();
  // What did open stays open until the destructor.
  if (!opened) running = false;
  input_name = nullptr;
}

ch_div_t::~ch_div_t() {
  TRACE_ENTER();
  running = false;
  // The threads see the flag within one pass of their loops.
  if (input_thread) ::WaitForSingleObject(input_thread.get(), INFINITE);
  if (output_thread) ::WaitForSingleObject(output_thread.get(), INFINITE);
  packets.clear();
  spare_packets.clear();
  dsp.reset();
  output_dev.reset();
  output_audio_client.reset();
  output_render_client.reset();
  output_audio_volume.reset();
  output_stream_volume.reset();
  output_dev_volume.reset();
  output_dsound_buffer.reset();
  output_dsound_dev.reset();
  output_device_format.clear();
  output_format.clear();
  input_dev.reset();
  input_audio_client.reset();
  input_capture_client.reset();
  input_dev_volume.reset();
  // Registered by the constructor on this same (UI) thread.
  if (mmcss_task) ::AvRevertMmThreadCharacteristics(mmcss_task);
  input_dev_format.reset();
  output_transform.reset();
  ::DeleteCriticalSection(&lock);
  output_thread.reset();
  input_thread.reset();
}

void ch_div_t::start_threads() {
  input_thread.reset(::CreateThread(nullptr, 0, input_thread_entry, this, 0, nullptr));
  TRACE(input_thread);
  output_thread.reset(::CreateThread(nullptr, 0, output_thread_entry, this, 0, nullptr));
  TRACE(output_thread);
}

DWORD WINAPI ch_div_t::input_thread_entry(void* engine) {
  static_cast<ch_div_t*>(engine)->input_thread_main();
  return 0;
}

DWORD WINAPI ch_div_t::output_thread_entry(void* engine) {
  static_cast<ch_div_t*>(engine)->output_thread_main();
  return 0;
}

}  // namespace g_t
