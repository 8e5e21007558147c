// What higher layers keep per thread and release on the thread's own way out. Any thread.
// A thread-exit callback runs under the loader lock, where Windows forbids releasing COM objects and
// leaving COM; so each thread body that may have made such things calls leave_thread before it ends,
// and before it leaves COM itself.
#pragma once

namespace g_t {

// Adds a step that leave_thread runs (for instance the file system's release of the thread's shell
// context); added once per kind, from any thread, never removed.
void add_thread_leave_step(void (*step)());
// Runs every added step on the calling thread.
void leave_thread();

}  // namespace g_t
