// Message hook manager. UI thread only.
#include "ui/widgets/message_hook.h"

#include <algorithm>

namespace g_t {

message_hook_mgr_t* message_hook_mgr_t::inst() {
  static message_hook_mgr_t mgr;
  return &mgr;
}

void message_hook_mgr_t::attach(message_hook_t* hook) { hooks_.push_back(hook); }

void message_hook_mgr_t::detach(message_hook_t* hook) {
  auto it = std::find(hooks_.begin(), hooks_.end(), hook);
  if (it != hooks_.end()) hooks_.erase(it);
}

void message_hook_mgr_t::dispatch(MSG* msg) {
  handled = false;
  for (size_t i = 0; i < hooks_.size(); ++i) {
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
  // Index walk: a hook may attach or detach while it is called.
  for (size_t i = 0; i < hooks_.size(); ++i) hooks_[i]->message_hook(&msg);
}

}  // namespace g_t
