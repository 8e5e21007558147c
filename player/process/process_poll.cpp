// The poll of a playback process: its waited form in async operations and the direct form the player
// view's timer runs on a pool thread. While a long request is under way it keeps the position, state, mute, volume
// and pre-volume it has rather than queue behind that request.
#include "player/process/process.h"
#include "player/process/process_scopes.h"

namespace g_t {

void player_view_t::process_t::update_async() {
  ref_t ref(this);
  auto idle = [this] { return busy_count == 0; };
  if (idle()) get_position_async();
  get_duration_async();
  if (idle()) get_state_async();
  get_audio_dev_type_async();
  is_wasapi_e_async();
  if (idle() && is_wasapi_e_async()) get_mute_async();
  if (idle() && !mute) get_volume_async();
  if (idle()) get_pre_volume_async();
  get_ch_div_info_async();
  double levels[8];
  get_ch_div_levels_async(levels);
  for (int i = 0; i < 8; ++i) ch_div_levels[i] = levels[i];
}

void player_view_t::process_t::update() {
  ref_t ref(this);
  auto idle = [this] { return busy_count == 0; };
  if (idle()) get_position();
  get_duration();
  if (idle()) get_state();
  get_audio_dev_type();
  is_wasapi_e_();
  if (idle() && is_wasapi_e_()) get_mute();
  if (idle() && !mute) get_volume();
  if (idle()) get_pre_volume();
  get_ch_div_info();
  double levels[8];
  for (int i = 0; i < 8; ++i) levels[i] = ch_div_levels[i];
  get_ch_div_levels(levels);  // a short reply leaves them as they were
  for (int i = 0; i < 8; ++i) ch_div_levels[i] = levels[i];
}

}  // namespace g_t
