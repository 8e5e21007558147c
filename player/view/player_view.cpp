// The player view's construction, teardown, reset, exit save, ignored extensions, stream groups and
// window messages. UI thread (a preload's last release may come from a pool thread).
#include "player/view/player_view.h"

#include <cstdlib>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/pane/ds_graph_viewer.h"
#include "player/view/keep_awake.h"
#include "player/view/load_thumb_thread.h"
#include "player/view/player_drop.h"
#include "player/pane/player_stream_names.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"

namespace g_t {

void process_release_t::operator()(player_view_t::process_t* p) const {
  if (p) p->release();
}

player_view_t::source_group_t::source_group_t() : menu(::CreatePopupMenu()) {}

player_view_t::source_group_t::~source_group_t() {
  if (menu) ::DestroyMenu(menu);
}

void player_view_t::source_group_t::update_menu() {
  if (!menu) return;
  while (::DeleteMenu(menu, 0, MF_BYPOSITION)) {
  }
  // The view's own stream commands: 100 + the stream's index.
  for (const auto& s : streams)
    ::AppendMenuW(menu, MF_STRING | (s->selected ? MF_CHECKED : 0), 100 + s->record.index,
                  stream_item_text(s->record).c_str());
}

player_view_t::preload_t::~preload_t() {
  if (process) process->release();
  std::free(memory);
}

void player_view_t::preload_t::release() {
  if (--ref_count == 0) delete this;
}

namespace {

// A double click on the view goes back to the file list: without the class style Windows sends two
// clicks instead.
window_class_t player_view_class() {
  window_class_t options;
  options.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  return options;
}

}  // namespace

player_view_t::player_view_t(player_window_t* pw)
    : filled_window_t(L"player_view_t", pw->hwnd(), window_index_of(pw->mw), color_t::black, player_view_class()),
      pw(pw),
      lock(cs_t::inst()) {
  update_ignore_exts();
  ds_filter_name = config_params_t::inst()->with_lock([](const config_params_t& c) { return c.player_ds_filter; });
  ::ImmAssociateContext(handle.get(), nullptr);
  drop_target = new drop_target_t(this);
  drop_source = new drop_source_t(this);
  pw->mw->register_drag_drop(handle.get(), drop_target);
  load_thumb_thread = new load_thumb_thread_t(this);
}

player_view_t::~player_view_t() {
  delete load_thumb_thread;
  delete ds_graph_viewer;
  drop_source->Release();
  drop_target->Release();
  {
    lock_t l(lock);
    for (preload_t* p : preloads) p->release();
    preloads.clear();
  }
  if (process) stop(false, true);
  if (process) set_current_process(nullptr);
  keep_awake_t::let_go(this);
  config_params_t* c = config_params_t::inst();
  for (const auto& o : outputs) {
    c->set_mute(o->name.c_str(), o->mute != 0);
    c->set_volume(o->name.c_str(), o->volume);
  }
  outputs.clear();
  source_groups.clear();
  if (current_item) current_item->release();
  current_item = nullptr;
}

void player_view_t::set_current_process(process_t* p) {
  process_t* old = process;
  process = p;
  // A poll still asking the old process must not hold up the new one's; its answers are dropped.
  poll_busy = false;
  // The last reference ends the process, which may take a second and more: never on this thread.
  if (old) release_on_pool({}, old);
}

void player_view_t::reset() {
  // No stop request: the last release ends the process and the prepared one, on a pool thread and
  // outside the lock, so that a playback process slow to end holds up no window.
  ::KillTimer(handle.get(), poll_timer);
  keep_awake_t::let_go(this);
  std::vector<preload_t*> dropped;
  {
    lock_t l(lock);
    dropped = std::move(preloads);
    preloads.clear();
  }
  set_current_process(nullptr);
  release_on_pool(std::move(dropped));
  lock_t l(lock);
  config_params_t* c = config_params_t::inst();
  for (const auto& o : outputs) {
    c->set_mute(o->name.c_str(), o->mute != 0);
    c->set_volume(o->name.c_str(), o->volume);
  }
  outputs.clear();
  source_groups.clear();
  path = path_t();
  if (current_item) current_item->release();
  current_item = nullptr;
  thumb_ready = false;
  is_video = false;
  pre_volume = 1000;
  ds_filter_name.clear();
  poll_busy = next_busy = prev_busy = false;
  play_start_time = last_position = 0;
  stall_count = 0;
  last_repaint_time = 0;
  size_owed = repaint_owed = false;
  cursor_shown = true;
  mouse_down = dragging = false;
  last_mouse_pos = {0, 0};
}

void player_view_t::on_exit_save() {
  if (current_item && process) {
    const uint32_t position = process->position;
    if (position != 0xFFFFFFFFu) {
      lock_t l(lock);
      current_item->set_current(position);
    }
    stop(false, true);
  }
  filesys_t::set_dirty(saver_playlist);
}

void player_view_t::update_ignore_exts() {
  std::wstring text = config_params_t::inst()->with_lock([](const config_params_t& c) { return c.player_ignore_exts; });
  lock_t l(lock);
  ignore_exts.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L';', start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) ignore_exts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

LRESULT player_view_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam == poll_timer) {
        poll();
        return 0;
      }
      return on_message_of_window(message, wparam, lparam);
    case ended_message:
    case preload_message: {
      const bool preload_only = message == preload_message;
      player_window_t* window = pw;
      wid_scope_t scope(wid);
      a_sync(preload_only ? 0x40 : 0x20, false) << [window, preload_only] {
        window->next_async(false, true, preload_only);
      };
      return 0;
    }
    case released_message:
      --pending_preload_releases;
      return 0;
    case polled_message:
      finish_poll(static_cast<uint32_t>(wparam), reinterpret_cast<process_t*>(lparam));
      return 0;
    default:
      return on_message_of_window(message, wparam, lparam);
  }
}

LRESULT player_view_t::on_message_of_window(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (on_window_message(message, wparam, lparam, &result)) return result;
  return filled_window_t::on_message(message, wparam, lparam);
}

}  // namespace g_t
