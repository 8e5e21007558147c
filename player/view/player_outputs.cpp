// The player's audio-output list: built from the system's DirectShow renderers, its WASAPI endpoints
// and the channel-divider profiles, carried over by name; the choice of an output, restarting a
// running item with it, changed records passed to the running process, and the levels cached for a
// channel-divider output. UI thread; the list of a preload on its worker thread.
#include <windows.h>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "core/settings/output_names.h"
#include "player/view/keep_awake.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"

namespace g_t {

namespace {

// The pointer belongs to `list` and lasts as long as its record.
const player_audio_output_t* find_named(const player_view_t::outputs_t& list, const std::wstring& name) {
  for (const auto& o : list)
    if (same_name(o->name, name)) return o.get();
  return nullptr;
}

}  // namespace

// Names and profiles come fresh from the system and the settings; only the state is carried over,
// by name. Say `previous` holds A (selected) and B, and now B and C exist: B keeps its levels, C
// starts with zeros, and since nothing is selected any more, the first in the list becomes the
// choice.
void player_view_t::build_outputs(const outputs_t* previous, bool take_pre_volume, outputs_t* out) {
  out->clear();
  for (const std::wstring& name : list_output_names()) out->push_back(std::make_unique<player_audio_output_t>(name.c_str()));
  config_params_t* c = config_params_t::inst();
  std::wstring chosen;
  c->with_lock([&](const config_params_t& s) {
    for (const auto& p : s.ch_div_params) {
      auto o = std::make_unique<player_audio_output_t>(p->name.c_str());
      o->kind = player_audio_output_t::ch_div_kind;
      o->params = *p;
      out->push_back(std::move(o));
    }
    chosen = s.player_audio_output;
  });
  // A missing and an empty list count alike. The stored levels are read only in that case; an
  // output new to a filled list starts from zeros, not from the settings.
  const bool from_nothing = !previous || previous->empty();
  for (auto& o : *out) {
    if (!from_nothing) {
      const player_audio_output_t* before = find_named(*previous, o->name);
      o->selected = before && before->selected;
      o->volume = before ? before->volume : 0;
      o->mute = before ? before->mute : 0;
      o->is_soft_volume = before ? before->is_soft_volume : 0;
      if (take_pre_volume) o->pre_volume = before ? before->pre_volume : 0;
    } else {
      o->selected = same_name(o->name, chosen);
      c->with_lock([&](const config_params_t& s) {
        o->volume = s.get_volume(o->name.c_str());
        o->mute = s.get_mute(o->name.c_str()) ? 1 : 0;
        o->is_soft_volume = s.get_is_soft_volume(o->name.c_str()) ? 1 : 0;
        if (take_pre_volume) o->pre_volume = s.get_pre_volume(o->name.c_str());
      });
    }
  }
  bool any = false;
  for (auto& o : *out) any = any || o->selected;
  // A list that isn't empty leaves here with a selection, which both initialisers below search
  // for.
  if (!any && !out->empty()) (*out)[0]->selected = true;
}

// Null for `p` just rebuilds the list and its menu; the result is then false, as it is when the
// process refuses the selected output.
bool player_view_t::init_audio_outputs(process_t* p) {
  // Moved out so that the old records outlive the build, which looks them up by name; pointers to
  // them die at the clear() below.
  outputs_t previous = std::move(outputs);
  outputs_t fresh;
  build_outputs(&previous, true, &fresh);
  {
    lock_t l(lock);
    outputs = std::move(fresh);
  }
  previous.clear();
  bool accepted = false;
  if (p) {
    for (const auto& o : outputs)
      if (o->selected) {
        accepted = p->set_audio_output(o.get());
        break;
      }
  }
  pw->update_ao_menu();
  pw->update_ui();
  audio_outputs_done = true;
  return accepted;
}

bool player_view_t::init_audio_outputs_preload(preload_t* preload) {
  // Works from the copy made with the preload, as this runs on the worker while the view's own
  // list may change.
  build_outputs(&preload->view_outputs, false, &preload->outputs);
  for (const auto& o : preload->outputs)
    if (o->selected) return preload->process->set_audio_output(o.get());
  return false;
}

void player_view_t::set_audio_output_async(int index) {
  if (index < 0 || index >= static_cast<int>(outputs.size())) return;
  // Prepared items were built with the selection that is about to change.
  release_preloads();
  ::KillTimer(handle.get(), poll_timer);
  process_t* old = process;  // the view holds none during the switch
  process = nullptr;
  std::vector<bool> saved;
  for (auto& o : outputs) {
    saved.push_back(o->selected);
    o->selected = false;
  }
  outputs[index]->selected = true;
  const std::wstring chosen = outputs[index]->name;
  if (old) {
    process_ref_t held(old);  // the reference taken out of the view
    const unsigned position = old->position;
    const long state = old->state;
    try {
      // The new process is readied before the old one is ended, so a cancellation during this step
      // can still put back a process that plays on.
      process_ref_t fresh(start_restart(position));
      cancel_other_a_sync(0x21, 0);
      a_wait([old] { old->terminate(); });
      a_wait([this] { kill_stale_renderer(); });
      set_current_process(fresh.release());
      finish_restart(process, state);
    } catch (const cancel_t&) {
      // The old process comes back (told to end when the cancellation came late: the poll stops it).
      set_current_process(held.release());
      // The flags are matched by position, which holds only while the list has kept its length.
      if (saved.size() == outputs.size())
        for (size_t i = 0; i < outputs.size(); ++i) outputs[i]->selected = saved[i];
      pw->update_ao_menu();
      ::SetTimer(handle.get(), poll_timer, 200, nullptr);
      throw;
    } catch (...) {
      // Nothing plays in this window any more; the old process ends on a pool thread.
      release_on_pool({}, held.release());
      keep_awake_t::let_go(this);
      throw;
    }
  }
  config_params_t* c = config_params_t::inst();
  // Not reached when the switch failed: both handlers above rethrow, so an output that could not
  // be used isn't stored as the choice.
  c->with_lock([&](config_params_t& s) {
    if (s.player_audio_output_take_over) s.player_audio_output = chosen;
  });
  pw->update_source_menu();
  pw->update_ao_menu();
  pw->update_ds_filter_menu();
  pw->update_ui();
}

void player_view_t::update_audio_output(const player_audio_output_t* output) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i]->name != output->name) continue;
    // If the update throws, the old record returns whole, so the list doesn't show values the
    // process never took.
    player_audio_output_t kept = *outputs[i];
    try {
      const bool selected = outputs[i]->selected;
      *outputs[i] = *output;
      outputs[i]->selected = selected;
      // When the running process refuses the change, the item is restarted with the same output
      // instead. That goes into an operation of its own, since this method doesn't wait.
      if (selected && process && !process->update_audio_output(outputs[i].get())) {
        player_window_t* window = pw;
        const int index = static_cast<int>(i);
        a_sync(1, false) << [window, index] { window->view->set_audio_output_async(index); };
      }
    } catch (...) {
      *outputs[i] = kept;
      throw;
    }
    return;
  }
}

void player_view_t::update_audio_output_async(const player_audio_output_t* output) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i]->name != output->name) continue;
    player_audio_output_t kept = *outputs[i];
    try {
      const bool selected = outputs[i]->selected;
      *outputs[i] = *output;
      outputs[i]->selected = selected;
      if (selected && process) {
        // The process gets a copy because the list may be rebuilt during the wait; the restore
        // below goes by name for the same reason.
        player_audio_output_t record = *outputs[i];
        if (!process->update_audio_output_async(&record)) set_audio_output_async(static_cast<int>(i));
      }
    } catch (...) {
      for (auto& o : outputs)
        if (o->name == kept.name) *o = kept;
      throw;
    }
    return;
  }
}

namespace {

// The selected channel-divider entries of `params`'s profile, as records carrying it.
std::vector<player_audio_output_t> with_profile(const player_view_t::outputs_t& outputs, const ch_div_params_t* params) {
  // Copies, not pointers: the updates in the callers' loops can replace the records.
  std::vector<player_audio_output_t> out;
  for (const auto& o : outputs)
    if (o->selected && o->kind == player_audio_output_t::ch_div_kind && same_name(o->params.name, params->name)) {
      player_audio_output_t copy = *o;
      copy.params = *params;
      out.push_back(std::move(copy));
    }
  return out;
}

}  // namespace

void player_view_t::update_ch_div_params(const ch_div_params_t* params) {
  for (const player_audio_output_t& o : with_profile(outputs, params)) update_audio_output(&o);
}

void player_view_t::update_ch_div_params_async(const ch_div_params_t* params) {
  for (const player_audio_output_t& o : with_profile(outputs, params)) update_audio_output_async(&o);
}

void rename_audio_output(player_view_t* view, const std::wstring& old_name, const std::wstring& new_name) {
  // The record takes the new name before the rebuild, or the look-up by name would find nothing
  // and the output would lose its selection and levels. Whatever the list is built from must
  // already give the new name.
  for (auto& output : view->outputs) {
    if (!same_name(output->name, old_name)) continue;
    output->name = new_name;
    break;
  }
  view->init_audio_outputs(nullptr);
}

bool cached_ch_div_levels(player_view_t* view, const std::wstring& name, double* levels, std::wstring* info) {
  player_view_t::process_t* p = view->process;
  if (!p) return false;
  // Answers only for the selected output, the one the process plays through; otherwise both
  // results stay untouched. `levels` must have room for eight values.
  for (const auto& o : view->outputs) {
    if (!o->selected || !same_name(o->name, name)) continue;
    for (int k = 0; k < 8; ++k) levels[k] = p->ch_div_levels[k];
    lock_t l(&p->cs);
    *info = p->ch_div_info;
    return true;
  }
  return false;
}

}  // namespace g_t
