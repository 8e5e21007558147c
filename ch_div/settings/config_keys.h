// The keys of "config_ch_div.ini" in the order they are read and written, each with the field that holds
// it. Any thread (the caller guards the values).
#pragma once
#include "ch_div/settings/config_params.h"

namespace g_t {

// Hands every key but `ver` to `v`, in file order:
//   v.value(section, key, int& | std::wstring&)
//   v.device_list(section, name, device_values_t&)   keys name_size, name_name[%d], name_value[%d]
template <class Values, class Visitor>
void visit_ch_div_config_keys(Values& c, Visitor& v) {
  const wchar_t* s = L"application";
  v.value(s, L"lang", c.lang);
  v.value(s, L"font", c.font);
  v.value(s, L"dpi", c.dpi);
  v.value(s, L"is_dpi_abs", c.is_dpi_abs);
  v.value(s, L"is_transparent", c.is_transparent);
  v.value(s, L"topmost", c.topmost);

  s = L"player";
  v.value(s, L"player_audio_input", c.player_audio_input);
  v.value(s, L"player_audio_input_take_over", c.player_audio_input_take_over);
  v.value(s, L"player_audio_output", c.player_audio_output);
  v.value(s, L"player_audio_output_take_over", c.player_audio_output_take_over);
  v.value(s, L"player_audio_auto_input_mute", c.player_audio_auto_input_mute);
  v.value(s, L"player_audio_wasapi_buffer_size", c.player_audio_wasapi_buffer_size);
  v.value(s, L"player_audio_dsound_buffer_size", c.player_audio_dsound_buffer_size);
  v.device_list(s, L"player_audio_volumes", c.player_audio_volumes);
  v.device_list(s, L"player_audio_pre_volumes", c.player_audio_pre_volumes);
  v.device_list(s, L"player_audio_mutes", c.player_audio_mutes);
  v.device_list(s, L"player_audio_is_soft_volumes", c.player_audio_is_soft_volumes);
}

}  // namespace g_t
