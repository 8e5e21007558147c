// The child processes' crash filter and their short "error.log" record; any thread.
#include <cstdio>
#include <cstdlib>

#include "core/base/crash_filter.h"
#include "core/base/trace.h"
#include "core/child/child_process.h"

namespace g_t {

bool is_quiet_crash_code(DWORD code) { return crash_code_name(code) != nullptr; }

LONG WINAPI quiet_crash_filter(EXCEPTION_POINTERS* info) {
  if (info && info->ExceptionRecord && is_quiet_crash_code(info->ExceptionRecord->ExceptionCode))
    return EXCEPTION_EXECUTE_HANDLER;
  return EXCEPTION_CONTINUE_SEARCH;
}

std::string format_child_error(const SYSTEMTIME& time, const std::string& text) {
  return format_error_entry(time, text, "");  // no trace stack: the text and two line ends
}

void write_error_log_and_abort(const std::string& text) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  append_error_log(format_child_error(now, text));
  std::abort();
}

void fatal_error(const char* signature, const char* expression) {
  write_error_log_and_abort(std::string(signature) + ":\r\n" + expression);
}

void install_child_fatal_handler() { set_fatal_handler(fatal_error); }

}  // namespace g_t
