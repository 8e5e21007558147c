// Fatal checks: a failed TRACE(...) writes "error.log", shows the "trace_abort" window and ends the process.
#pragma once
#include <string>

#include "core/base/thread_record.h"

namespace g_t {

// Exit code of a process ended by a fatal check or a crash report.
constexpr unsigned fatal_exit_code = 3;

// The calling thread's trace stack, innermost first, each entry followed by "\r\n".
std::string trace_dump();

// Appends one dated entry (message and the calling thread's trace) to the per-user "error.log".
void write_error_log(const std::string& message);

// Appends `entry` as it is to the per-user "error.log" (created when missing; lost when the per-user
// folder does not exist).
void append_error_log(const std::string& entry);

// The entry text as it is written: date line, message, "\r\n", trace, "\r\n".
std::string format_error_entry(const SYSTEMTIME& time, const std::string& message, const std::string& trace);

[[noreturn]] void trace_fail(const char* signature, const char* expression);

// Replaces what a failed check does in this process. The handler must not return; the child
// processes install one that writes a short record and aborts, without the error window.
using fatal_handler_t = void (*)(const char* signature, const char* expression);
void set_fatal_handler(fatal_handler_t handler);

// Ends the process at once with `code`: no process-exit destructors run. It waits for a child
// process start in progress (see child_start_lock).
[[noreturn]] void quick_exit_process(unsigned code);

// Held around CreateProcess of a child that outlives nothing of ours: a process that ends in the middle
// of such a start can leave the child created but never running (seen under Wine), so it never notices
// that we are gone. Recursive, like every critical section.
CRITICAL_SECTION* child_start_lock();

}  // namespace g_t

#define TRACE(expr) ((expr) ? (void)0 : ::g_t::trace_fail(__PRETTY_FUNCTION__, #expr))
