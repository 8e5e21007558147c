// Opening the audio engine's input: a capture endpoint (line in) or a render endpoint captured in loopback,
// in shared mode with its mix format as 32-bit integer PCM. UI thread.
#include <windows.h>
#include <avrt.h>

#include "ch_div/engine/ch_div.h"
#include "ch_div/engine/device_names.h"
#include "ch_div/engine/endpoints.h"
#include "ch_div/engine/engine_failures.h"
#include "ch_div/engine/engine_formats.h"
#include "core/base/thread_record.h"

namespace g_t {

bool ch_div_t::init_input_device() {
  TRACE_ENTER();
  namespace fail = engine_failure;
  constexpr const char* self = fail::input_device;
  const input_choice_t choice = parse_input_name(input_name);
  if (choice.kind == input_kind_t::unknown) return false;
  is_loopback = choice.kind == input_kind_t::loopback;
  // A loopback input is a render endpoint, a line input a capture endpoint.
  const char* list_call = is_loopback ? fail::list_render_endpoints : fail::list_capture_endpoints;
  input_dev = find_endpoint(list_endpoints(is_loopback ? eRender : eCapture, self, list_call).get(), choice.endpoint);
  if (!input_dev) return false;

  // From here on the device itself may refuse: unplugged, held by another program, or a loopback without
  // a capture service. The engine then stays stopped and the window says why.
  const std::wstring device = input_name;
  auto opened = [&](HRESULT hr, const wchar_t* step) {
    return fail::device_call(hr, device, true, step, &open_failure);
  };
  if (!opened(input_dev->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, input_audio_client.put_void()),
              L"オーディオクライアントを作れませんでした。"))
    return false;
  if (!opened(input_audio_client->GetDevicePeriod(&input_device_period, nullptr), L"ディバイスの周期を読めませんでした。"))
    return false;
  WAVEFORMATEX* mix = nullptr;
  if (!opened(input_audio_client->GetMixFormat(&mix), L"ミックスフォーマットを読めませんでした。")) return false;
  input_dev_format.reset(mix);
  if (!rewrite_capture_format(input_dev_format.get())) return false;

  if (!opened(input_dev->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                                  input_dev_volume.put_void()),
              L"音量の操作を得られませんでした。"))
    return false;
  if (!opened(input_audio_client->Initialize(AUDCLNT_SHAREMODE_SHARED, is_loopback ? AUDCLNT_STREAMFLAGS_LOOPBACK : 0,
                                             0, 0, input_dev_format.get(), nullptr),
              is_loopback ? L"ループバックのストリームを開けませんでした。"
                          : L"録音のストリームを開けませんでした。"))
    return false;
  if (!opened(input_audio_client->GetService(__uuidof(IAudioCaptureClient), input_capture_client.put_void()),
              L"キャプチャサービスを得られませんでした。"))
    return false;
  // The constructing (UI) thread joins the scheduler's "Audio" task; the destructor, on the same thread,
  // leaves it.
  DWORD task_index = 0;
  mmcss_task = ::AvSetMmThreadCharacteristicsW(L"Audio", &task_index);
  input_audio_client->Start();
  return true;
}

}  // namespace g_t
