// The player view's list of audio outputs: rebuilt from the devices and the profiles, selection and
// values carried over by name. UI thread.
#include <utility>

#include "core/settings/config_params.h"
#include "core/settings/output_names.h"
#include "player/player_view.h"

namespace g_t {

bool player_view_t::init_audio_outputs(process_t*) {
  std::vector<std::unique_ptr<player_audio_output_t>> previous = std::move(outputs);
  outputs.clear();
  for (const std::wstring& name : list_output_names()) outputs.push_back(std::make_unique<player_audio_output_t>(name.c_str()));
  config_params_t* config = config_params_t::inst();
  for (const auto& profile : config->ch_div_params) {
    auto output = std::make_unique<player_audio_output_t>(profile->name.c_str());
    output->kind = player_audio_output_t::ch_div_kind;
    output->params = *profile;
    outputs.push_back(std::move(output));
  }
  for (auto& output : outputs) {
    if (previous.empty()) {
      output->selected = same_name(output->name, config->player_audio_output);
      output->volume = config->get_volume(output->name.c_str());
      output->pre_volume = config->get_pre_volume(output->name.c_str());
      output->mute = config->get_mute(output->name.c_str());
      output->is_soft_volume = config->get_is_soft_volume(output->name.c_str());
      continue;
    }
    output->selected = false;
    output->volume = output->pre_volume = 0;
    output->mute = output->is_soft_volume = 0;
    for (const auto& old : previous) {
      if (!same_name(old->name, output->name)) continue;
      output->selected = old->selected;
      output->volume = old->volume;
      output->pre_volume = old->pre_volume;
      output->mute = old->mute;
      output->is_soft_volume = old->is_soft_volume;
      break;
    }
  }
  bool any_selected = false;
  for (const auto& output : outputs) any_selected = any_selected || output->selected;
  if (!any_selected && !outputs.empty()) outputs.front()->selected = true;
  audio_outputs_done = true;
  return false;
}

void rename_audio_output(player_view_t* view, const std::wstring& old_name, const std::wstring& new_name) {
  for (auto& output : view->outputs) {
    if (!same_name(output->name, old_name)) continue;
    output->name = new_name;
    break;
  }
  view->init_audio_outputs(nullptr);
}

}  // namespace g_t
