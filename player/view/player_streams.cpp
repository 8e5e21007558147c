// The player's DirectShow filter profile and stream groups: finding the chosen profile, restarting a
// running item with another one (the restart shared with the output choice), and building the
// stream groups from what a process reports, carrying the earlier choices over. UI thread; the groups
// of a preload on its worker thread.
#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"

namespace g_t {

namespace {

bool same_text_ignoring_case(const wchar_t* a, const wchar_t* b) { return ::lstrcmpiW(a, b) == 0; }

}  // namespace

// Copies the profile out while the settings' lock is held, so the caller can use it after the lock
// is gone. The first name that matches, without regard to case, wins; when none does, the result
// is false and *out is untouched.
bool player_view_t::get_ds_filter(ds_filter_t* out) {
  return config_params_t::inst()->with_lock([&](const config_params_t& c) {
    for (const auto& f : c.ds_filters)
      if (same_text_ignoring_case(f->name.c_str(), ds_filter_name.c_str())) {
        *out = *f;
        return true;
      }
    return false;
  });
}

// The caller gets the one reference to the new process. Until the last line the holder owns it, so
// an exception releases the new process and leaves the view's current one in place.
player_view_t::process_t* player_view_t::start_restart(unsigned position) {
  process_ref_t fresh(start_process());
  std::wstring real;
  path_t given = path;
  a_wait([&] { real = filesys_t::inst()->get_real_path(&given); });
  fresh->set_window_async(handle.get());
  ds_filter_t filter;
  if (get_ds_filter(&filter)) fresh->set_ds_filter_async(&filter);
  init_audio_outputs(fresh.get());
  fresh->set_path_async(real.c_str(), position);
  return fresh.release();
}

// Expects p to be the view's process already, with its path set. State is what the replaced
// process was in: 1 ends paused, anything else is left playing.
void player_view_t::finish_restart(process_t* p, long state) {
  process_ref_t held(p);
  // The holder releases one reference at the end, so one is added for it here; the view's own
  // stays counted, and p outlives the waits below even if the view changes its process meanwhile.
  p->add_ref();
  p->init_graph_async();
  init_source_streams_async(p);
  p->set_pre_volume_async(pre_volume);
  std::vector<ds_graph_item_t> graph;
  a_wait([p, &graph] { p->get_ds_graph(&graph); });
  ds_graph_items = std::move(graph);
  p->play_async();
  if (state == 1) p->pause_async();
  ::SetTimer(handle.get(), poll_timer, 200, nullptr);
  show_new_graph();
}

void player_view_t::set_ds_filter_async(const wchar_t* name) {
  release_preloads();
  const std::wstring saved = ds_filter_name;
  // Set before the restart because start_restart looks the profile up by this name; a cancel puts
  // the saved one back.
  ds_filter_name = name;
  if (process) {
    ::KillTimer(handle.get(), poll_timer);
    // Read now, since the old process is terminated before finish_restart needs the state.
    const unsigned position = process->position;
    const long state = process->state;
    try {
      // The new process is prepared while the old one still exists, so a cancel up to here keeps
      // the old one as the view's process.
      process_ref_t fresh(start_restart(position));
      cancel_other_a_sync(0x21, 0);
      process_t* old = process;
      a_wait([old] { old->terminate(); });
      a_wait([this] { kill_stale_renderer(); });
      set_current_process(fresh.release());
      finish_restart(process, state);
    } catch (const cancel_t&) {
      ds_filter_name = saved;
      pw->update_source_menu();
      pw->update_ao_menu();
      pw->update_ds_filter_menu();
      pw->update_ui();
      ::SetTimer(handle.get(), poll_timer, 200, nullptr);
      throw;
    }
  }
  // Reached only when no restart was needed or it succeeded, so a cancelled change is never
  // stored.
  config_params_t::inst()->with_lock([&](config_params_t& c) {
    if (c.player_ds_filter_take_over) c.player_ds_filter = name;
  });
  pw->update_source_menu();
  pw->update_ao_menu();
  pw->update_ds_filter_menu();
  pw->update_ui();
}

// Groups appear in the order their numbers first occur: records of groups 1, 2, 1 give two groups,
// the first holding records 0 and 2.
void player_view_t::build_groups(const std::vector<player_source_stream_t*>& records, const groups_t& previous,
                                 groups_t* out) {
  out->clear();
  for (const player_source_stream_t* r : records) {
    source_group_t* group = nullptr;
    for (auto& g : *out)
      if (!g->streams.empty() && g->streams[0]->record.group == r->group) {
        group = g.get();
        break;
      }
    if (!group) {
      out->push_back(std::make_unique<source_group_t>());
      group = out->back().get();
    }
    auto stream = std::make_unique<source_stream_t>();
    stream->record = *r;
    bool group_has_choice = false;
    for (const auto& s : group->streams) group_has_choice = group_has_choice || s->selected;
    // Once a stream is selected, later ones in its group stay unselected, so a group never has two
    // choices.
    if (!group_has_choice) {
      // Of two earlier streams with this group and name, the first decides.
      bool found = false;
      for (const auto& g : previous) {
        for (const auto& s : g->streams)
          if (s->record.group == r->group && same_text_ignoring_case(s->record.name, r->name)) {
            stream->selected = s->selected;
            found = true;
            break;
          }
        if (found) break;
      }
    }
    group->streams.push_back(std::move(stream));
  }
  // A group with no choice carried over selects its first stream with nonzero flags: flags 0, 1, 1
  // select the second. If all are 0, nothing is selected.
  for (auto& g : *out) {
    bool any = false;
    for (const auto& s : g->streams) any = any || s->selected;
    if (any) continue;
    for (auto& s : g->streams)
      if (s->record.flags) {
        s->selected = true;
        break;
      }
  }
}

void player_view_t::init_source_streams_async(process_t* p) {
  // The old choices are moved out first, so the view has no groups while the process is asked, and
  // still none if that fails.
  groups_t previous = std::move(source_groups);
  source_groups.clear();
  std::vector<player_source_stream_t*> records;
  try {
    p->get_source_streams_async(&records);
  } catch (...) {
    process_t::free_source_streams(&records);
    throw;
  }
  groups_t fresh;
  build_groups(records, previous, &fresh);
  process_t::free_source_streams(&records);
  previous.clear();
  {
    lock_t l(lock);
    source_groups = std::move(fresh);
  }
  for (auto& g : source_groups) g->update_menu();
  // The indexes are copied so that the loop of async calls does not walk source_groups, which may
  // be replaced in between.
  std::vector<int> chosen;
  for (auto& g : source_groups)
    for (auto& s : g->streams)
      if (s->selected) chosen.push_back(static_cast<int>(s->record.index));
  for (int index : chosen) p->set_source_stream_async(index);
}

// Works only on the preload's own groups and its copy of the view's, never on the view's members,
// as it runs on the worker thread.
void player_view_t::init_source_streams_preload(preload_t* preload) {
  std::vector<player_source_stream_t*> records;
  try {
    preload->process->get_source_streams_async(&records);
  } catch (...) {
    process_t::free_source_streams(&records);
    throw;
  }
  build_groups(records, preload->view_groups, &preload->source_groups);
  process_t::free_source_streams(&records);
  for (auto& g : preload->source_groups)
    for (auto& s : g->streams)
      if (s->selected) preload->process->set_source_stream_async(static_cast<int>(s->record.index));
}

}  // namespace g_t
