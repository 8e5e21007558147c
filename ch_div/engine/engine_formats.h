// The formats and sizes the audio engine opens its devices with: the capture format, the shared-mode output
// format, the engine device format property, the exclusive-mode format ladder and the buffer sizes. Any
// thread.
#pragma once
#include <windows.h>
#include <mmreg.h>
#include <propidl.h>

#include <cstdint>
#include <functional>

#include "dsp/object/wave_format.h"

namespace g_t {

// Rewrites a mix format in place as 32-bit signed integer PCM with the same rate and channels: PCM and
// IEEE-float tags become the PCM tag, an extensible IEEE-float format gets the PCM sub-format and 32
// valid bits. False (format untouched) for any other format, extensible PCM included.
bool rewrite_capture_format(WAVEFORMATEX* format);

// The format a shared-mode output stream is opened with for a device format: a float format becomes
// extensible 32-bit integer PCM with the same rate, channels and speaker mask (the engine writes integer
// samples); any other format is kept as it is.
wave_format_t shared_output_format(const WAVEFORMATEX* device_format);

// The engine device format held in a property value: a VT_BLOB that holds a complete WAVEFORMATEX (at least
// 18 + cbSize bytes). Empty for anything else.
wave_format_t device_format_from_property(const PROPVARIANT& value);

// Tries `format` for exclusive mode, then, for an extensible 24-bit format, 24 valid bits in a 32-bit
// container, then that back in 24 bits. `try_format` opens the stream in one format or answers false.
// True when one attempt opened the stream; `format` is then the format it opened with.
bool open_exclusive(wave_format_t& format, const std::function<bool(const WAVEFORMATEX*)>& try_format);

// WASAPI buffer duration in 100-ns units for a length in milliseconds.
int64_t wasapi_buffer_duration(int buffer_ms);
// DirectSound buffer frames for a length in milliseconds: whole frames cut to a multiple of 4, so that the
// buffer splits into four equal quarters.
uint32_t dsound_buffer_frames(uint32_t rate, int buffer_ms);
uint32_t dsound_buffer_bytes(const WAVEFORMATEX* format, int buffer_ms);

}  // namespace g_t
