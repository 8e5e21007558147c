// Crash filter: an "error.log" entry with the faulting thread's trace, then an abnormal end.
#include "core/base/crash_filter.h"

#include <cstdlib>

#include "core/base/trace.h"

namespace g_t {

const char* crash_code_name(DWORD code) {
  switch (code) {
    case 0xC0000005: return "EXCEPTION_ACCESS_VIOLATION";
    case 0x80000002: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0xC0000006: return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC000001D: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000025: return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC0000026: return "EXCEPTION_INVALID_DISPOSITION";
    case 0xC000008C: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0xC0000094: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000096: return "EXCEPTION_PRIV_INSTRUCTION";
    default: return nullptr;
  }
}

LONG WINAPI unhandled_exception_filter(EXCEPTION_POINTERS* info) {
  const char* name = info && info->ExceptionRecord ? crash_code_name(info->ExceptionRecord->ExceptionCode) : nullptr;
  if (!name) return EXCEPTION_CONTINUE_SEARCH;
  write_error_log(name);
  std::abort();
}

}  // namespace g_t
