// Message hook manager. UI thread only.
#include "core/async/message_hook.h"

#include <algorithm>

namespace g_t {

// Registers a walk for its lifetime, so that detaching keeps the walk's position on the same hook.
struct message_hook_mgr_t::walk_scope_t {
  walk_scope_t(message_hook_mgr_t* mgr) : mgr(mgr), walk{0, mgr->walks_} { mgr->walks_ = &walk; }
  ~walk_scope_t() { mgr->walks_ = walk.outer; }
  message_hook_mgr_t* mgr;
  walk_t walk;
};

message_hook_mgr_t* message_hook_mgr_t::inst() {
  static message_hook_mgr_t mgr;
  return &mgr;
}

void message_hook_mgr_t::attach(message_hook_t* hook) { hooks_.push_back(hook); }

void message_hook_mgr_t::detach(message_hook_t* hook) {
  auto it = std::find(hooks_.begin(), hooks_.end(), hook);
  if (it == hooks_.end()) return;
  long removed = static_cast<long>(it - hooks_.begin());
  hooks_.erase(it);
  // Everything behind the removed entry moved one place forward: so does every running walk that
  // had reached it, so that its next step lands on the hook that followed.
  for (walk_t* w = walks_; w; w = w->outer)
    if (removed <= w->pos) --w->pos;
}

void message_hook_mgr_t::dispatch(MSG* msg) {
  handled = false;
  walk_scope_t scope(this);
  for (long& i = scope.walk.pos; i < static_cast<long>(hooks_.size()); ++i) {
    handled = false;
    hooks_[i]->message_hook(msg);
    if (handled) return;
  }
}

void message_hook_mgr_t::send_mouse_move(HWND window) {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(window, &pt);
  MSG msg = {};
  msg.hwnd = window;
  msg.message = WM_MOUSEMOVE;
  msg.lParam = MAKELPARAM(pt.x, pt.y);
  walk_scope_t scope(this);
  for (long& i = scope.walk.pos; i < static_cast<long>(hooks_.size()); ++i) hooks_[i]->message_hook(&msg);
}

}  // namespace g_t
