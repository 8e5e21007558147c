// The player view's thumbnail thread: woken after an item without video starts, it fetches the item's
// thumbnail at idle priority into the view's pixel region, or marks that there is none. Its own thread;
// it touches the view only under the view's lock.
#pragma once
#include <windows.h>

#include <atomic>

#include "core/base/handles.h"
#include "player/view/player_view.h"

namespace g_t {

class player_view_t::load_thumb_thread_t {
 public:
  explicit load_thumb_thread_t(player_view_t* view);
  // Ends the thread, ending busy plug-in hosts while it waits on one.
  ~load_thumb_thread_t();
  load_thumb_thread_t(const load_thumb_thread_t&) = delete;
  load_thumb_thread_t& operator=(const load_thumb_thread_t&) = delete;

  void wake() { ::SetEvent(event.get()); }

  player_view_t* view;
  handle_t thread;
  unsigned thread_id = 0;
  handle_t event;
  std::atomic<bool> is_running{true};
  std::atomic<bool> is_working{false};
  std::atomic<bool> is_cancelled{false};

 private:
  static unsigned __stdcall proc(void* self);
  void main();
};

}  // namespace g_t
