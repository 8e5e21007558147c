// Opening the audio engine's WASAPI output: a render endpoint by friendly name, in exclusive mode with the
// DSP's output format (or its other 24-bit container) when asked and possible, else in shared mode with
// the device format and a converter to it. UI thread.
#include "ch_div/engine/ch_div.h"
#include "ch_div/engine/device_names.h"
#include "ch_div/engine/endpoints.h"
#include "ch_div/engine/engine_failures.h"
#include "ch_div/engine/engine_formats.h"
#include "ch_div/settings/config_params.h"
#include "core/base/thread_record.h"

namespace g_t {

namespace {

constexpr const char* self = engine_failure::output_wasapi;

}  // namespace

bool ch_div_t::init_output_device_wasapi() {
  TRACE_ENTER();
  namespace fail = engine_failure;
  const output_choice_t choice = parse_output_name(dsp->current_params().output);
  if (!g_t::is_wasapi(choice.kind)) return false;
  is_shared = is_shared_requested = choice.kind == output_kind_t::wasapi_shared;
  // Render endpoints only: a capture endpoint of the same name (a monitor, a microphone) offers no render
  // service.
  output_dev = find_endpoint(list_endpoints(eRender, self, fail::list_render_endpoints).get(), choice.device);
  if (!output_dev) return false;
  output_device_format = read_device_format(output_dev.get());
  // From here on the device itself may refuse: unplugged or held by another program. The engine then stays
  // stopped and the window says why.
  if (!activate_client()) return false;
  if (output_device_format.empty()) {
    // No usable device format announced: the mix format describes the same engine.
    WAVEFORMATEX* mix = nullptr;
    if (SUCCEEDED(output_audio_client->GetMixFormat(&mix)) && mix) output_device_format = copy_format(mix);
    ::CoTaskMemFree(mix);
  }
  const int64_t duration = wasapi_buffer_duration(config_params_t::inst()->player_audio_wasapi_buffer_size);

  if (!is_shared_requested) {
    output_format = dsp->out_format;
    bool opened = open_exclusive(output_format, [&](const WAVEFORMATEX* f) {
      if (!output_audio_client) return false;  // the device refused a new client after a failed try
      if (FAILED(output_audio_client->IsFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, f, nullptr))) return false;
      if (SUCCEEDED(output_audio_client->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, 0, duration, 0, f, nullptr)))
        return true;
      // A client whose Initialize failed takes no second one.
      activate_client();
      return false;
    });
    if (opened) return finish_wasapi_output();
    if (!output_audio_client) return false;
  }

  // Shared mode, asked for or as the fallback. The engine writes integer samples: a float device format is
  // opened as 32-bit integer PCM of the same layout.
  is_shared = true;
  if (output_device_format.empty()) {
    output_audio_client.reset();
    return false;
  }
  output_format = shared_output_format(as_format(output_device_format));
  WAVEFORMATEX* closest = nullptr;
  HRESULT supported = output_audio_client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, as_format(output_format), &closest);
  ::CoTaskMemFree(closest);
  if (supported != S_OK ||
      output_audio_client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, duration, 0, as_format(output_format), nullptr) != S_OK) {
    output_audio_client.reset();
    return false;
  }
  output_transform = std::make_unique<transform_t>();
  if (!output_transform->set_types(as_format(dsp->out_format), as_format(output_format))) {
    output_audio_client.reset();
    return false;
  }
  return finish_wasapi_output();
}

bool ch_div_t::activate_client() {
  output_audio_client.reset();
  return output_call(output_dev->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, output_audio_client.put_void()),
                     L"オーディオクライアントを作れませんでした。");
}

bool ch_div_t::output_call(HRESULT hr, const wchar_t* step) {
  return engine_failure::device_call(hr, dsp->current_params().output, false, step, &open_failure);
}

bool ch_div_t::finish_wasapi_output() {
  if (!output_call(output_dev->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                                        output_dev_volume.put_void()),
                   L"音量の操作を得られませんでした。") ||
      !output_call(output_audio_client->GetService(__uuidof(IAudioRenderClient), output_render_client.put_void()),
                   L"レンダーサービスを得られませんでした。") ||
      !output_call(output_audio_client->GetService(__uuidof(ISimpleAudioVolume), output_audio_volume.put_void()),
                   L"セッションの音量を得られませんでした。") ||
      !output_call(output_audio_client->GetService(__uuidof(IAudioStreamVolume), output_stream_volume.put_void()),
                   L"ストリームの音量を得られませんでした。"))
    return false;
  // The queue is empty: the output thread's pre-buffering handles the start.
  output_audio_client->Start();
  return true;
}

}  // namespace g_t
