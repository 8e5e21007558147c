// Message hooks: objects that see every message of the UI thread's loops before translation. UI thread only.
#pragma once
#include <windows.h>

#include <vector>

namespace g_t {

struct message_hook_t {
  virtual void message_hook(MSG* msg) = 0;

 protected:
  ~message_hook_t() = default;
};

class message_hook_mgr_t {
 public:
  static message_hook_mgr_t* inst();

  void attach(message_hook_t* hook);  // attaching twice gives two entries
  void detach(message_hook_t* hook);  // removes the first equal entry; unknown hooks change nothing

  // Offers `msg` to the hooks in order until one sets `handled`. Hooks may attach or detach during
  // the walk: a hook attached is reached in the same walk, a hook detached is not called again, and
  // the hooks behind a detached one are neither skipped nor offered the message twice.
  void dispatch(MSG* msg);

  // Offers a made-up WM_MOUSEMOVE at the cursor (client coordinates of `window`) to every hook.
  void send_mouse_move(HWND window);

  bool handled = false;  // set by a hook to consume the message

 private:
  // One running walk over `hooks_` (walks nest when a hook runs a message loop of its own).
  struct walk_t {
    long pos;
    walk_t* outer;
  };
  struct walk_scope_t;

  std::vector<message_hook_t*> hooks_;
  walk_t* walks_ = nullptr;  // innermost running walk
};

}  // namespace g_t
