// Sets the thread's main-window index for a scope and marks the window in the running operation.
#pragma once
#include "core/async/fiber.h"
#include "core/base/thread_record.h"

namespace g_t {

class wid_scope_t {
 public:
  explicit wid_scope_t(int wid) : saved_(g_wid) {
    g_wid = wid;
    if (fiber_t* f = g_fiber) f->window_mask |= wid >= MAX_WINDOW ? 0xFFFFFFFFu : (1u << wid);
  }
  ~wid_scope_t() { g_wid = saved_; }
  wid_scope_t(const wid_scope_t&) = delete;
  wid_scope_t& operator=(const wid_scope_t&) = delete;

 private:
  int saved_;
};

}  // namespace g_t
