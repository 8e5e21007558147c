// The keep-awake request of the UI thread: neither the system nor the display sleeps while any player
// view plays. The system keeps such a request per thread, so it is made and ended on the thread that
// plays, the UI thread, alone. UI thread.
#pragma once
#include <windows.h>

namespace g_t {

class keep_awake_t {
 public:
  // `view` plays: the request is made (again).
  static void hold(const void* view);
  // `view` no longer plays (stopped, reset or gone); the request ends with the last view that played.
  static void let_go(const void* view);

  // What makes the thread's request: the system's SetThreadExecutionState, unless a test put its
  // recorder here.
  using set_state_t = EXECUTION_STATE(WINAPI*)(EXECUTION_STATE);
  static set_state_t& set_state();
};

}  // namespace g_t
