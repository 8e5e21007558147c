// The keep-awake request of the views that play. UI thread.
#include "player/view/keep_awake.h"

#include <algorithm>
#include <vector>

namespace g_t {

namespace {

std::vector<const void*>& holders() {
  static std::vector<const void*> views;
  return views;
}

}  // namespace

keep_awake_t::set_state_t& keep_awake_t::set_state() {
  static set_state_t call = ::SetThreadExecutionState;
  return call;
}

void keep_awake_t::hold(const void* view) {
  std::vector<const void*>& views = holders();
  if (std::find(views.begin(), views.end(), view) == views.end()) views.push_back(view);
  set_state()(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
}

void keep_awake_t::let_go(const void* view) {
  std::vector<const void*>& views = holders();
  auto it = std::find(views.begin(), views.end(), view);
  if (it == views.end()) return;
  views.erase(it);
  // Another window that still plays keeps the request: it is the thread's, not a window's.
  if (views.empty()) set_state()(ES_CONTINUOUS);
}

}  // namespace g_t
