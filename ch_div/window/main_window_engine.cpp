// The channel divider's main window: starting and stopping the audio engine, changed profiles, the output
// and input mutes and the output volume. UI thread; the engine serialises its volume calls itself.
#include <windows.h>

#include <algorithm>

#include "ch_div/engine/output_volume.h"
#include "ch_div/window/device_failure_text.h"
#include "ch_div/window/main_window.h"
#include "core/base/thread_record.h"

namespace g_t {

void main_window_t::start() {
  TRACE_ENTER();
  engine.reset();
  const std::wstring profile_name = current_profile();
  ch_div_params_t* profile = params_.get_ch_div_params(profile_name.c_str());
  if (!profile) return;
  play_button().state = 1;
  update_ui();
  const std::wstring input = current_input();
  engine = make_engine(handle, *profile, input.c_str());
  if (!engine->running) {
    const engine_failure::device_failure_t why = engine->open_failure;
    engine.reset();
    play_button().state = 0;
    update_ui();
    // Nothing of a discarded engine may be muted or started. A device that is there but would not open
    // (unplugged, held by another program) is named with the reason and the way out; one that is not
    // listed at all shows nothing.
    if (why) show_message(device_failure_text(why).c_str(), title);
    return;
  }
  setup_params();
  if (is_loopback_input() && params_.player_audio_auto_input_mute) {
    show_mute(input_mute_button(), true);
    if (engine->input_dev_volume) engine->input_dev_volume->SetMute(TRUE, nullptr);
    update_ui();
  }
  engine->start_threads();
  ::SetTimer(handle, ui_timer, 200, nullptr);
}

void main_window_t::stop() {
  TRACE_ENTER();
  ::KillTimer(handle, ui_timer);
  // Without automatic input mute a mute the user set by hand stays.
  if (is_loopback_input() && params_.player_audio_auto_input_mute) {
    show_mute(input_mute_button(), false);
    if (engine->input_dev_volume) engine->input_dev_volume->SetMute(FALSE, nullptr);
    update_ui();
  }
  engine.reset();
  play_button().state = 0;
  update_ui();
}

void main_window_t::update_ch_div_params(ch_div_params_t* profile) {
  TRACE_ENTER();
  if (!engine || !profile || profile->name != current_profile()) return;
  // New stream formats need a new engine on the same input and profile.
  if (!engine->dsp->set_params(*profile)) {
    ::SendMessageW(handle, WM_COMMAND, cmd_play, 0);
    ::SendMessageW(handle, WM_COMMAND, cmd_play, 0);
  }
}

void main_window_t::show_mute(toolbar_t::item_t& button, bool on) {
  button.state = on ? 1 : 0;
  button.image = on ? 25 : 24;
}

void main_window_t::toggle_input_mute() {
  if (!is_loopback_input()) return update_ui();
  const bool mute = input_mute_button().state != 1;
  show_mute(input_mute_button(), mute);
  if (engine && engine->input_dev_volume) engine->input_dev_volume->SetMute(mute ? TRUE : FALSE, nullptr);
  update_ui();
}

void main_window_t::set_output_mute(bool mute) {
  TRACE_ENTER();
  show_mute(mute_button(), mute);
  const std::wstring profile = current_profile();
  if (engine && engine->is_wasapi) {
    if (!engine->is_shared) {
      if (engine->output_dev_volume) engine->output_dev_volume->SetMute(mute ? TRUE : FALSE, nullptr);
    } else if (mute) {
      if (soft_volume_chosen()) {
        engine->soft_volume = 0.0;
      } else {
        engine->set_volume(0.0f);
      }
    } else {
      set_output_volume(params_.get_volume(profile.c_str()));
    }
  } else if (engine) {
    if (mute) {
      if (engine->output_dsound_buffer) engine->output_dsound_buffer->SetVolume(DSBVOLUME_MIN);
    } else {
      set_output_volume(params_.get_volume(profile.c_str()));
    }
  }
  params_.set_mute(profile.c_str(), mute);
  update_ui();
}

void main_window_t::setup_params() {
  TRACE_ENTER();
  const std::wstring profile = current_profile();
  show_volume_mode(params_.get_is_soft_volume(profile.c_str()) != 0);
  if (!engine) return;
  // A profile without a stored pre-volume reads 0 and so starts at 1.0.
  engine->pre_volume = std::clamp(params_.get_pre_volume(profile.c_str()), 1000, 10000) / 1000.0;
  set_output_volume(params_.get_volume(profile.c_str()));
  set_output_mute(params_.get_mute(profile.c_str()));
  update_ui();
}

int main_window_t::get_output_volume() {
  return engine ? g_t::get_output_volume(*engine, soft_volume_chosen()) : 0;
}

void main_window_t::set_output_volume(int hundredths) {
  if (engine) g_t::set_output_volume(*engine, soft_volume_chosen(), hundredths);
}

bool main_window_t::soft_volume_chosen() {
  for (const popupmenu_t::item_t& item : volume_mode_menu->items)
    if (item.id == cmd_soft_volume) return item.state == 1;
  return false;
}

}  // namespace g_t
