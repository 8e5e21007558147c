// The player pane's commands: transport, layouts, mute and volume steps, the volume mode, streams,
// outputs and filter profiles, and what is stored of the selected outputs. UI thread; requests to the
// playback process run as async operations on fibers of the UI thread.
#include <algorithm>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"

namespace g_t {

namespace cmd = player_command;

// Carries out the pane's command ids on the view, the main window and the playback process.
// run_command is the entry: it acts at once on layouts, volume steps and mute, and starts an
// a_sync operation for commands that may wait on the process. Methods that wait on the process
// take a reference first and leave its return to a process_ref_t, so the object outlives the wait
// even if the view drops it. Mute and volume mode are kept in the view's output records;
// update_config_params copies those records to the settings, and update_ui brings the menus into
// line.
int player_layout_for(int command, int layout) {
  // Odd layouts are the full-screen partners of the even ones: 0/1 filer, 2/3 viewer, 4/5 player.
  // From 3, filer_mode gives 1 and player_mode gives 5, so a change of mode keeps the screen
  // state; viewer_mode gives -1, as nothing changes.
  const bool full = layout % 2 == 1;
  switch (command) {
    case cmd::filer_mode: return layout == 0 || layout == 1 ? -1 : (full ? 1 : 0);
    case cmd::viewer_mode: return layout == 2 || layout == 3 ? -1 : (full ? 3 : 2);
    case cmd::player_mode: return layout == 4 || layout == 5 ? -1 : (full ? 5 : 4);
    // Leads to the player pair from any mode: 2 gives 5, 3 gives 4. It never gives -1, so
    // fullscreen() can pass the result on untested.
    case cmd::fullscreen: return full ? 4 : 5;
  }
  return -1;
}

bool player_window_t::play_async() {
  player_view_t::process_t* p = view->process;
  if (!p) {
    if (view->path.path.size() != 0) view->play_async(view->path, 0, true, false, false, -1);
    return true;
  }
  // The reference must be taken before the call below can suspend this fiber; hold gives it back
  // on return and on an exception.
  p->add_ref();
  process_ref_t hold(p);
  if (p->state == 2)
    p->pause_async();
  else
    p->play_async();
  update_ui();
  return true;
}

void player_window_t::stop(bool ended, bool cancel_others) {
  view->stop(ended, cancel_others);
  update_ui();
}

void player_window_t::next_async(bool ignore_play_mode, bool keep_preloads, bool preload_only) {
  view->next_async(ignore_play_mode, keep_preloads, preload_only);
  update_ui();
}

void player_window_t::prev_async() {
  view->prev_async();
  update_ui();
}

void player_window_t::fullscreen() {
  mw->change_layout(player_layout_for(cmd::fullscreen, mw->get_layout()));
  update_ui();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void player_window_t::mute() {
  player_audio_output_t* out = nullptr;
  // Only the first selected output is toggled, unlike set_soft_volume, which changes each selected
  // one.
  for (const auto& o : view->outputs)
    if (o->selected) {
      out = o.get();
      break;
    }
  if (out) {
    out->mute = out->mute ? 0 : 1;
    config_params_t::inst()->set_mute(out->name.c_str(), out->mute != 0);
    if (player_view_t::process_t* p = view->process) {
      // Copied by value, because the operation can outlive the record if the output list is
      // rebuilt meanwhile.
      const bool muting = out->mute != 0;
      const int volume = out->volume;
      p->add_ref();
      a_sync(1, false) << [p, muting, volume] {
        process_ref_t hold(p);
        // The exclusive-mode endpoint mutes itself; elsewhere silence is the lowest volume.
        if (!p->is_wasapi_e) p->set_volume_async(muting ? -10000 : volume);
        p->set_mute_async(muting);
      };
    }
  }
  update_ui();
  ::InvalidateRect(tool->toolbar2->hwnd(), nullptr, FALSE);
}

// The steps go through the tool's slider, 10 positions from where it stands; the output record is
// not written here.
void player_window_t::up_volume() { tool->volume->set_pos(tool->volume->pos + 10); }
void player_window_t::down_volume() { tool->volume->set_pos(tool->volume->pos - 10); }
void player_window_t::up_pre_volume() { tool->pre_volume->set_pos(tool->pre_volume->pos + 10); }
void player_window_t::down_pre_volume() { tool->pre_volume->set_pos(tool->pre_volume->pos - 10); }

void player_window_t::set_soft_volume(bool soft) {
  if (player_view_t::process_t* p = view->process) {
    p->add_ref();
    a_sync(1, false) << [p, soft] {
      process_ref_t hold(p);
      p->set_is_soft_volume_async(soft);
    };
  }
  // Done with or without a process, so the choice is also kept while nothing plays.
  for (const auto& o : view->outputs)
    if (o->selected) {
      o->is_soft_volume = soft ? 1 : 0;
      config_params_t::inst()->set_is_soft_volume(o->name.c_str(), soft ? 1 : 0);
    }
  update_ui();
}

void player_window_t::set_source_stream_async(int index) {
  cancel_other_a_sync(1, 0);
  player_view_t::process_t* p = view->process;
  if (!p) return;
  p->add_ref();
  process_ref_t hold(p);
  view->release_preloads();
  p->set_source_stream_async(index);
  // The mark moves only within the group that holds the index. With groups {0} and {1, 2},
  // choosing 2 clears 1 and leaves 0 selected; an index in no group changes no mark.
  for (const auto& g : view->source_groups) {
    const bool holds = std::any_of(g->streams.begin(), g->streams.end(),
                                   [index](const auto& s) { return static_cast<int>(s->record.index) == index; });
    if (!holds) continue;
    for (const auto& s : g->streams) s->selected = static_cast<int>(s->record.index) == index;
    break;
  }
  update_source_menu();
  update_ui();
}

void player_window_t::update_config_params() {
  config_params_t* c = config_params_t::inst();
  for (const auto& o : view->outputs) {
    if (!o->selected) continue;
    // With the take-over setting off, the stored output name stays as it was, while the values
    // below are still saved under this output's own name.
    c->with_lock([&](config_params_t& k) {
      if (k.player_audio_output_take_over) k.player_audio_output = o->name;
    });
    c->set_volume(o->name.c_str(), o->volume);
    c->set_pre_volume(o->name.c_str(), o->pre_volume);
    c->set_mute(o->name.c_str(), o->mute != 0);
    c->set_is_soft_volume(o->name.c_str(), static_cast<int>(o->is_soft_volume));
  }
  c->with_lock([&](config_params_t& k) {
    if (k.player_ds_filter_take_over) k.player_ds_filter = view->ds_filter_name;
  });
}

bool player_window_t::run_command(int command) {
  player_window_t* self = this;
  // Fits only actions that have changed the records by the time they return. Commands that wait
  // store from inside their own operation instead.
  auto then_store = [self](auto action) {
    action();
    self->update_config_params();
  };
  switch (command) {
    case cmd::filer_mode:
    case cmd::viewer_mode:
    case cmd::player_mode: {
      const int layout = player_layout_for(command, mw->get_layout());
      if (layout >= 0) mw->change_layout(layout);
      return true;
    }
    case cmd::play:
      a_sync(1, false) << [self] { self->play_async(); };
      return true;
    case cmd::prev:
      a_sync(1, false) << [self] { self->prev_async(); };
      return true;
    case cmd::stop:
      stop(false, true);
      return true;
    case cmd::next:
      a_sync(1, false) << [self] { self->next_async(true, false, false); };
      return true;
    case cmd::fullscreen: then_store([self] { self->fullscreen(); }); return true;
    case cmd::mute: then_store([self] { self->mute(); }); return true;
    case cmd::volume_up: then_store([self] { self->up_volume(); }); return true;
    case cmd::volume_down: then_store([self] { self->down_volume(); }); return true;
    case cmd::pre_volume_up: then_store([self] { self->up_pre_volume(); }); return true;
    case cmd::pre_volume_down: then_store([self] { self->down_pre_volume(); }); return true;
    case cmd::hard_volume: then_store([self] { self->set_soft_volume(false); }); return true;
    case cmd::soft_volume: then_store([self] { self->set_soft_volume(true); }); return true;
    // These ids belong to the rows that open the output submenus; they count as handled but choose
    // nothing.
    case cmd::direct_sound:
    case cmd::wasapi:
    case cmd::wasapi_exclusive:
    case cmd::channel_divider:
      return true;
    case cmd::graph_viewer:
      view->show_ds_graph_viewer();
      return true;
  }
  if (command >= cmd::stream_first && command <= cmd::stream_last) {
    const int index = command - cmd::stream_first;
    a_sync(1, false) << [self, index] {
      self->set_source_stream_async(index);
      self->update_config_params();
    };
    return true;
  }
  if (command >= cmd::output_first && command <= cmd::output_last) {
    // The offset is the output's place in view->outputs, as numbered by update_ao_menu, so the
    // menu has to be rebuilt whenever that list changes.
    const int index = command - cmd::output_first;
    a_sync(1, false) << [self, index] {
      self->view->set_audio_output_async(index);
      self->update_config_params();
    };
    return true;
  }
  if (command >= cmd::filter_first && command <= cmd::filter_last) {
    popupmenu_t::item_t* item = ds_filter_menu->get_item(command);
    if (!item) return false;
    // The name is copied because the menu row may be gone when the operation runs.
    const std::wstring name = item->text;
    a_sync(1, false) << [self, name] {
      self->view->set_ds_filter_async(name.c_str());
      self->update_config_params();
    };
    return true;
  }
  return false;
}

}  // namespace g_t
