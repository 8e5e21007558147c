// The audio engine's output volume in the audio system: the stream's channel volumes when shared mode was
// requested, else the endpoint's master level. UI thread; `lock` serialises the calls.
#include "ch_div/engine/ch_div.h"
#include "core/base/cs.h"

namespace g_t {

float ch_div_t::get_volume() {
  lock_t held(&lock);
  float scalar = 1.0f;
  if (is_shared_requested) {
    UINT32 channels = 0;
    if (output_stream_volume && SUCCEEDED(output_stream_volume->GetChannelCount(&channels)) && channels > 0 &&
        FAILED(output_stream_volume->GetChannelVolume(0, &scalar)))
      scalar = 1.0f;
  } else if (output_dev_volume && FAILED(output_dev_volume->GetMasterVolumeLevelScalar(&scalar))) {
    // Some systems leave the level unimplemented: the volume reads as full.
    scalar = 1.0f;
  }
  return scalar;
}

void ch_div_t::set_volume(float scalar) {
  lock_t held(&lock);
  if (!is_wasapi) return;
  // The requested mode chooses, so an exclusive request that fell back to shared mode uses the endpoint.
  if (is_shared_requested) {
    UINT32 channels = 0;
    if (output_stream_volume && SUCCEEDED(output_stream_volume->GetChannelCount(&channels)))
      for (UINT32 c = 0; c < channels; ++c) output_stream_volume->SetChannelVolume(c, scalar);
  } else if (output_dev_volume) {
    output_dev_volume->SetMasterVolumeLevelScalar(scalar, nullptr);
  }
}

}  // namespace g_t
