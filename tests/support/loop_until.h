// The thread's message loop run by a test until something holds: the program's own nested loop, so that
// async operations resume and a spare window's build steps as they do in the program. Test (UI) thread.
#pragma once
#include <windows.h>

#include <functional>

namespace g_t::test {

// Runs the loop until `done` holds, asked after each message (a 10 ms timer keeps messages coming while
// the queue is quiet); true at once when it holds already, false after `ms`.
bool loop_until(const std::function<bool()>& done, DWORD ms);
// Runs the loop for `ms`: the posted work and queued messages of that time are handled.
void loop_for(DWORD ms);

}  // namespace g_t::test
