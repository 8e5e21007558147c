// Steps the main program runs when WM_QUIT ends its main loop (saver's last send, settings write),
// in order of registration. UI thread.
#pragma once
#include <functional>

namespace g_t {

void add_shutdown_step(std::function<void()> step);
void run_shutdown_steps();

}  // namespace g_t
