// Opening the audio engine's DirectSound output: the device of the profile's "DirectSound: " name or the
// default device, and a looping secondary buffer in the DSP's output format that plays from the start.
// UI thread.
#include "ch_div/engine/ch_div.h"
#include "ch_div/engine/device_names.h"
#include "ch_div/engine/engine_failures.h"
#include "ch_div/engine/engine_formats.h"
#include "ch_div/settings/config_params.h"
#include "core/base/thread_record.h"

namespace g_t {

namespace {

BOOL CALLBACK add_dsound_device(GUID* guid, const wchar_t* description, const wchar_t*, void* context) {
  auto* devices = static_cast<std::vector<dsound_device_t>*>(context);
  dsound_device_t d;
  if (guid) d.guid = *guid;
  d.description = description ? description : L"";
  devices->push_back(std::move(d));
  return TRUE;
}

}  // namespace

const GUID* choose_dsound_device(const std::vector<dsound_device_t>& devices, const std::wstring& output_name) {
  const output_choice_t choice = parse_output_name(output_name);
  if (choice.kind != output_kind_t::dsound) return nullptr;
  for (const dsound_device_t& d : devices)
    if (d.description == choice.device) return d.guid ? &*d.guid : nullptr;
  return nullptr;
}

bool ch_div_t::init_output_device_dsound() {
  TRACE_ENTER();
  namespace fail = engine_failure;
  constexpr const char* self = fail::output_dsound;
  std::vector<dsound_device_t> dsound_devices;
  ::DirectSoundEnumerateW(add_dsound_device, &dsound_devices);
  const GUID* guid = choose_dsound_device(dsound_devices, dsp->current_params().output);
  fail::check(::DirectSoundCreate8(guid, output_dsound_dev.put(), nullptr), self, fail::dsound_device);
  output_dsound_dev->SetCooperativeLevel(main_window, DSSCL_PRIORITY);

  const WAVEFORMATEX* format = as_format(dsp->out_format);
  output_dsound_buffer_bytes = dsound_buffer_bytes(format, config_params_t::inst()->player_audio_dsound_buffer_size);
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = output_dsound_buffer_bytes;
  desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
  desc.guid3DAlgorithm = GUID_NULL;
  fail::check(output_dsound_dev->CreateSoundBuffer(&desc, output_dsound_buffer.put(), nullptr), self,
              fail::dsound_buffer);
  // It loops from now on; the output thread writes ahead of the play cursor.
  output_dsound_buffer->Play(0, 0, DSBPLAY_LOOPING);
  return true;
}

}  // namespace g_t
