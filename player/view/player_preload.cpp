// The prepared next item: made on the UI thread with copies of what its worker reads of the view,
// built by that worker on a pool thread up to playing, handed over or dropped, and dropped preloads
// released on a pool thread. UI thread, except the worker.
#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/threads/thread_pool.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"

namespace g_t {

namespace {

using preload_t = player_view_t::preload_t;

void copy_outputs(const player_view_t::outputs_t& from, player_view_t::outputs_t* to) {
  for (const auto& o : from) to->push_back(std::make_unique<player_audio_output_t>(*o));
}

void copy_groups(const player_view_t::groups_t& from, player_view_t::groups_t* to) {
  for (const auto& g : from) {
    auto copy = std::make_unique<player_view_t::source_group_t>();
    for (const auto& s : g->streams) copy->streams.push_back(std::make_unique<player_view_t::source_stream_t>(*s));
    to->push_back(std::move(copy));
  }
}

}  // namespace

void player_view_t::preload(const wchar_t* path_text, void* memory, int size) {
  auto* fresh = new preload_t();
  fresh->path_text = memory ? L"" : path_text;
  fresh->memory = memory;
  fresh->size = size;
  fresh->handle = handle.get();
  std::vector<preload_t*> dropped;
  {
    lock_t l(lock);
    fresh->has_ds_filter = get_ds_filter(&fresh->ds_filter);
    copy_outputs(outputs, &fresh->view_outputs);
    copy_groups(source_groups, &fresh->view_groups);
    dropped = std::move(preloads);
    preloads.clear();
    fresh->add_ref();  // the list's
    preloads.push_back(fresh);
  }
  for (preload_t* p : dropped) p->release();
  fresh->add_ref();  // the worker's
  player_view_t* view = this;
  thread_pool_t::inst().run([view, fresh] { view->run_preload(fresh); })->release();
  fresh->release();  // the creator's
}

void player_view_t::run_preload(preload_t* preload) {
  struct release_at_end_t {
    preload_t* p;
    ~release_at_end_t() { p->release(); }
  } at_end{preload};
  try {
    preload->process = new process_t();
  } catch (...) {
    preload->status = 2;
    return;
  }
  process_t* p = preload->process;
  if (preload->cancelled) p->terminate();
  auto fail = [preload] {
    process_t* dropped = preload->process;
    preload->process = nullptr;
    preload->status = 2;
    dropped->release();
  };
  try {
    p->set_window(preload->handle);
    if (preload->has_ds_filter) p->set_ds_filter(&preload->ds_filter);
    bool built = init_audio_outputs_preload(preload);
    if (built) built = preload->memory ? p->set_mem(preload->memory, preload->size) : p->set_path(preload->path_text.c_str());
    if (built) built = p->init_graph();
    if (!built) return fail();
    init_source_streams_preload(preload);
    if (p->is_video()) return fail();
    if (!p->play()) return fail();
    preload->status = 1;
  } catch (...) {
    fail();
  }
}

player_view_t::process_t* player_view_t::take_preload(const wchar_t* source_text) {
  preload_t* taken = nullptr;
  {
    lock_t l(lock);
    for (size_t i = 0; i < preloads.size(); ++i)
      if (::lstrcmpiW(preloads[i]->path_text.c_str(), source_text) == 0) {
        taken = preloads[i];
        preloads.erase(preloads.begin() + static_cast<ptrdiff_t>(i));
        break;
      }
  }
  if (!taken) return nullptr;
  // Out of the list, the preload is this call's alone (its worker aside).
  process_t* handed = nullptr;
  if (process_t* p = taken->status == 1 ? taken->process : nullptr) {
    process_ref_t hold(p);
    p->add_ref();
    // Asked on a pool thread and outside the lock: the prepared process may be slow to answer.
    unsigned position = 0;
    try {
      a_wait([p, &position] { position = p->get_position(); });
    } catch (...) {
      // The process ends with the preload, on the pool thread.
      hold.reset();
      taken->cancelled = true;
      release_on_pool({taken});
      throw;
    }
    if (position != 0 && position != 0xFFFFFFFFu) {
      lock_t l(lock);
      outputs = std::move(taken->outputs);
      taken->outputs.clear();
      source_groups = std::move(taken->source_groups);
      taken->source_groups.clear();
      handed = hold.release();
    }
  }
  process_t* to_end = nullptr;
  if (!handed) {
    taken->cancelled = true;
    to_end = taken->process;
    if (to_end) to_end->add_ref();
  }
  taken->release();
  if (handed) {
    pw->update_ao_menu();
    pw->update_ui();
    for (auto& g : source_groups) g->update_menu();
    return handed;
  }
  if (to_end) {
    process_ref_t hold(to_end);
    a_wait([to_end] { to_end->terminate(); });
  }
  return nullptr;
}

void player_view_t::release_preloads() {
  std::vector<preload_t*> dropped;
  {
    lock_t l(lock);
    dropped = std::move(preloads);
    preloads.clear();
  }
  release_on_pool(std::move(dropped));
}

void player_view_t::release_on_pool(std::vector<preload_t*> dropped, process_t* dropped_process) {
  ++pending_preload_releases;
  HWND window = handle.get();
  thread_pool_t::inst()
      .run([dropped, dropped_process, window] {
        for (preload_t* p : dropped) p->release();
        if (dropped_process) dropped_process->release();
        ::SendMessageW(window, released_message, 0, 0);
      })
      ->release();
}

}  // namespace g_t
