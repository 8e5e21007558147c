// The saver's hidden top-level window, on a thread of its own: Windows tells a process that the session
// ends (sign-out, shut-down, an update's restart) only through its top-level windows, and the saver's
// main thread waits on its pipe.
#pragma once

namespace g_t::saver {

// Asks to be ended after the programs that send to the saver, then starts the window's thread. Without
// a window (no desktop) the saver writes as before and misses only the session's end.
void start_session_window();

}  // namespace g_t::saver
