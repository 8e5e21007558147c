// The process's top-level exception filter: known crash codes leave an "error.log" entry.
#pragma once
#include <windows.h>

namespace g_t {

// The name a crash code is reported under; null for codes left to the system's default handling.
const char* crash_code_name(DWORD code);

LONG WINAPI unhandled_exception_filter(EXCEPTION_POINTERS* info);

}  // namespace g_t
