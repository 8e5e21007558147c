// The audio engine's construction (output first, then input) and its destruction in release order. UI
// thread.
#include "ch_div/engine/ch_div.h"

#include <windows.h>
#include <avrt.h>

#include "ch_div/engine/device_names.h"
#include "core/base/thread_record.h"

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

}  // namespace g_t
