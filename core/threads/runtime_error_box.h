// The "runtime error" message box for exceptions that escape a worker or pool thread; any thread.
#pragma once

namespace g_t {

// Shows `what` to the user. The default shows a message box with no owner and only an OK button.
void show_runtime_error(const char* what);

// Replaces how the text is shown (tests record it instead of blocking on a box); returns the previous
// one. Null restores the message box.
using runtime_error_box_t = void (*)(const char* what);
runtime_error_box_t set_runtime_error_box(runtime_error_box_t box);

}  // namespace g_t
