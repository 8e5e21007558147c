// Where the sound of one playback goes: a device, or a channel-divider profile ahead of its own device,
// with the volume values kept per output name; and the byte form in which the player and playback
// processes exchange it. A plain value; no locking inside.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/bytes.h"
#include "core/settings/ch_div_params.h"

struct player_audio_output_t {
  static constexpr uint32_t plain_kind = 0;   // `name` is the device
  static constexpr uint32_t ch_div_kind = 1;  // `name` is the profile's; `params` plays on params.output

  // Device name with its kind prefix ("Wasapi: ", "Wasapi-E: ", or a renderer's friendly name), or the
  // profile's name for a channel-divider output.
  std::wstring name;
  uint32_t kind = plain_kind;
  ch_div_params_t params;
  bool selected = false;  // the entry in use in its player's list; never sent
  int32_t volume = 0;     // as stored in the settings for this output name
  uint32_t mute = 0;
  uint32_t is_soft_volume = 0;
  int32_t pre_volume = 1000;

  player_audio_output_t() = default;
  explicit player_audio_output_t(const wchar_t* device_name) : name(device_name ? device_name : L"") {}

  // Appends the wire form: counted name, kind, volume, mute, is_soft_volume, pre_volume, and for a
  // channel-divider output the profile's ".chd" form.
  void serialize(g_t::byte_vector_t& out) const;
  // Takes a received wire form. Fields whose bytes are missing keep their values. Accepted for a plain
  // output, for a channel-divider output whose profile parses, never for another kind; a rejected
  // record is left as it was.
  bool deserialize(const void* bytes, size_t length);

  // The device that plays: the profile's output for a channel-divider output, else `name`.
  const std::wstring& device() const { return kind == ch_div_kind ? params.output : name; }
  // Whether that device is the exclusive-mode WASAPI output ("Wasapi-E: ", any letter case).
  bool is_exclusive() const;
};
