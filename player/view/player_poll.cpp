// The player view's 200 ms poll (end of item, preload trigger, dead process) and stop. The timer and
// the poll's finish run on the UI thread; the poll's exchanges and the end of a stopped process run on
// pool threads.
#include <windows.h>
#include <mmsystem.h>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "core/threads/thread_pool.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/view/keep_awake.h"
#include "player/view/player_seams.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"

namespace g_t {

void player_view_t::poll() {
  {
    lock_t l(lock);
    if (process && ::WaitForSingleObject(process->process.get(), 0) == WAIT_OBJECT_0) pw->stop(false, true);
  }
  if (poll_busy || !process) return;
  // The exchanges go to a pool thread: a playback process that is slow to answer must hold up neither
  // the window nor the program-wide lock. poll_busy stays set until the answers have been judged here.
  poll_busy = true;
  const uint32_t seq = ++poll_seq;
  process_t* p = process;
  p->add_ref();
  HWND window = handle.get();
  thread_pool_t::inst()
      .run([p, window, seq] {
        p->update();
        // A window already gone no longer judges anything.
        ::SendMessageW(window, polled_message, seq, reinterpret_cast<LPARAM>(p));
        p->release();
      })
      ->release();
}

void player_view_t::finish_poll(uint32_t seq, process_t* p) {
  if (seq != poll_seq || !poll_busy) return;  // a poll from before a reset or a change of process
  poll_busy = false;
  if (p != process) return;  // stopped or replaced while it was asked
  lock_t l(lock);
  int repeat = 1, pic_time = 5000;
  config_params_t::inst()->with_lock([&](const config_params_t& c) {
    repeat = c.player_anime_pic_repeat;
    pic_time = c.player_pic_time;
  });
  uint32_t d = p->duration;
  const uint32_t pos = p->position;
  if (is_anime_pic) {
    d *= static_cast<uint32_t>(repeat);
  } else if (!is_video && (p->audio_dev_type == 1 || p->audio_dev_type == 2) && pos + 150 >= d && !p->is_preloaded) {
    p->is_preloaded = 1;
    ::PostMessageW(handle.get(), preload_message, 0, 0);
  }
  bool ended = false;
  if (d == 0) {
    ended = static_cast<int32_t>(::timeGetTime() - play_start_time) >= pic_time;
  } else {
    if (pos == last_position && p->state == 2)
      ++stall_count;
    else
      stall_count = 0;
    last_position = pos;
    ended = pos >= d || stall_count >= 5;
    if (ended) stall_count = 0, last_position = 0;
  }
  if (ended) {
    if (p->is_preloaded) p->keep_renderer = 1;
    pw->stop(true, false);
    ::PostMessageW(handle.get(), ended_message, 0, 0);
  } else {
    send_owed_exchanges();
  }
  if (p->busy_count == 0) {
    pw->update_tool_ui();
    pw->update_statusbar();
  }
}

void player_view_t::stop(bool ended, bool cancel_others) {
  if (cancel_others) cancel_other_a_sync(0x21, 0);
  const bool had_process = process != nullptr;
  if (process) {
    keep_awake_t::let_go(this);
    ::KillTimer(handle.get(), poll_timer);
    const uint32_t position = process->position;
    process_t* p = process;
    process = nullptr;
    poll_busy = false;  // a poll still asking it is dropped when it comes back
    ++pending_preload_releases;
    HWND window = handle.get();
    // The renderer goes on the same pool thread, once the process that used it has ended.
    thread_pool_t::inst()
        .run([p, window, ended] {
          p->terminate();
          p->release();
          if (!ended) kill_stale_renderer_of(window);
          ::SendMessageW(window, released_message, 0, 0);
        })
        ->release();
    if (current_item) {
      if (ended)
        current_item->clear_current();
      else
        current_item->set_current(position);
      {
        lock_t l(lock);
        current_item->reset_play_mode();
      }
      filesys_t::set_dirty(saver_playlist);
      pw->update_ui();
      if (player_seams_t::inst().update_traverse) player_seams_t::inst().update_traverse();
    }
  }
  if (!ended) {
    release_preloads();
    if (!had_process) {
      HWND window = handle.get();
      thread_pool_t::inst().run([window] { kill_stale_renderer_of(window); })->release();
    }
  }
}

}  // namespace g_t
