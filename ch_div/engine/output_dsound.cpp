// Opening the audio engine's DirectSound output: the device of the profile's "DirectSound: " name or the
// default device, and a looping secondary buffer in the DSP's output format that plays from the start.
// UI thread.
#include "ch_div/engine/ch_div.h"

#include <exception>

#include "ch_div/engine/device_names.h"
#include "ch_div/engine/engine_failures.h"
#include "ch_div/engine/engine_formats.h"
#include "ch_div/settings/config_params.h"
#include "core/base/thread_record.h"

namespace g_t {

namespace {

// The enumeration's list, and what failed while filling it: rethrown once the system's enumeration has
// returned, since it must not unwind through the system's frames.
struct dsound_listing_t {
  std::vector<dsound_device_t> devices;
  std::exception_ptr failure;
};

BOOL CALLBACK add_dsound_device(GUID* guid, const wchar_t* description, const wchar_t*, void* context) {
  auto* listing = static_cast<dsound_listing_t*>(context);
  try {
    dsound_device_t d;
    if (guid) d.guid = *guid;
    d.description = description ? description : L"";
    listing->devices.push_back(std::move(d));
    return TRUE;
  } catch (...) {
    listing->failure = std::current_exception();
    return FALSE;
  }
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
  dsound_listing_t listing;
  ::DirectSoundEnumerateW(add_dsound_device, &listing);
  if (listing.failure) std::rethrow_exception(listing.failure);
  const GUID* guid = choose_dsound_device(listing.devices, dsp->current_params().output);
  // The device may refuse: unplugged or held by another program. The engine then stays stopped and the
  // window says why.
  if (!output_call(::DirectSoundCreate8(guid, output_dsound_dev.put(), nullptr),
                   L"DirectSoundのディバイスを作れませんでした。"))
    return false;
  output_dsound_dev->SetCooperativeLevel(main_window, DSSCL_PRIORITY);

  const WAVEFORMATEX* format = as_format(dsp->out_format);
  output_dsound_buffer_bytes = dsound_buffer_bytes(format, config_params_t::inst()->player_audio_dsound_buffer_size);
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = output_dsound_buffer_bytes;
  desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
  desc.guid3DAlgorithm = GUID_NULL;
  if (!output_call(output_dsound_dev->CreateSoundBuffer(&desc, output_dsound_buffer.put(), nullptr),
                   L"サウンドバッファを作れませんでした。"))
    return false;
  // It loops from now on; the output thread writes ahead of the play cursor.
  output_dsound_buffer->Play(0, 0, DSBPLAY_LOOPING);
  return true;
}

}  // namespace g_t
