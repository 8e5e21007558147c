// The channel divider's main window: the volume and gain sliders, the volume-mode menu, and the refresh
// that keeps the controls and the stored per-profile values in step with the engine. UI thread.
#include <windows.h>

#include <algorithm>

#include "ch_div/window/main_window.h"
#include "ch_div/window/slider_maps.h"
#include "core/base/thread_record.h"

namespace g_t {

void main_window_t::on_volume_changed() {
  TRACE_ENTER();
  const int volume = volume_of_position(volume_slider->pos);
  // Unmuting writes the stored volume back, so it comes before the new volume (else that one is lost).
  if (mute_button().state == 1) set_output_mute(false);
  set_output_volume(volume);
  if (!output_menu) return;
  params_.set_volume(current_profile().c_str(), volume);
  update_ui();
}

void main_window_t::on_gain_changed() {
  TRACE_ENTER();
  const int pos = gain_slider->pos;
  if (engine) engine->pre_volume = gain_of_position(pos);
  if (mute_button().state == 1) set_output_mute(false);
  params_.set_pre_volume(current_profile().c_str(), pre_volume_of_position(pos));
  update_ui();
}

bool main_window_t::on_volume_mode_menu() {
  const std::wstring name = current_profile();
  const ch_div_params_t* profile = params_.get_ch_div_params(name.c_str());
  // Without a profile there is no output whose volume could be chosen.
  if (!profile) return false;
  const std::wstring& output = profile->output;
  if (::CompareStringOrdinal(output.c_str(), static_cast<int>(std::min<size_t>(output.size(), 9)), L"Wasapi-E:", 9,
                             TRUE) == CSTR_EQUAL)
    return false;
  POINT cursor;
  ::GetCursorPos(&cursor);
  volume_mode_menu->popup(cursor.x, cursor.y, ::GetFocus());
  return true;
}

void main_window_t::update_ui() {
  TRACE_ENTER();
  if (popupmenu_t::item_t* topmost = main_menu->get_item(cmd_topmost)) topmost->state = params_.topmost ? 1 : 0;
  const std::wstring profile = current_profile();
  const bool loopback = is_loopback_input();
  toolbar_t::item_t& input_mute = input_mute_button();
  if (!loopback) {
    input_mute.state = -1;
  } else if (input_mute.state == -1) {
    input_mute.state = 0;
  }

  bool muted = mute_button().state == 1;
  if (engine && engine->is_wasapi && !engine->is_shared && engine->output_dev_volume) {
    BOOL device_muted = FALSE;
    engine->output_dev_volume->GetMute(&device_muted);
    muted = device_muted != FALSE;
    params_.set_mute(profile.c_str(), muted);
  }
  show_mute(mute_button(), muted);

  if (loopback) {
    bool input_muted = input_mute.state == 1;
    if (engine && engine->input_dev_volume) {
      BOOL device_muted = FALSE;
      engine->input_dev_volume->GetMute(&device_muted);
      input_muted = device_muted != FALSE;
    }
    show_mute(input_mute, input_muted);
  }

  const bool soft = params_.get_is_soft_volume(profile.c_str()) != 0;
  show_volume_mode(soft);

  if (!engine) {
    volume_slider->set_pos(volume_position(params_.get_volume(profile.c_str())), false, false);
    gain_slider->set_pos(pre_volume_position(std::clamp(params_.get_pre_volume(profile.c_str()), 1000, 10000)), false,
                         false);
  } else {
    // The engine may have lowered its pre-volume to keep samples from clipping.
    const int pre_volume = std::clamp(static_cast<int>(engine->pre_volume * 1000.0), 1000, 10000);
    gain_slider->set_pos(pre_volume_position(pre_volume), false, false);
    params_.set_pre_volume(profile.c_str(), pre_volume);
    const int volume = get_output_volume();
    if (!muted) {
      if (engine->is_shared || soft) params_.set_volume(profile.c_str(), volume);
      volume_slider->set_pos(volume_position(volume), false, false);
    }
  }
  for (HWND control : {main_strip->hwnd(), mute_strip->hwnd(), gain_slider->hwnd(), volume_slider->hwnd(), handle})
    ::InvalidateRect(control, nullptr, FALSE);
}

}  // namespace g_t
