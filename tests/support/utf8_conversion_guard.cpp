// Checks every conversion of the test program into and out of UTF-8 against Windows' rules, which Wine
// does not enforce: for CP_UTF8, WideCharToMultiByte takes no flag but WC_ERR_INVALID_CHARS and neither a
// default character nor its flag, and MultiByteToWideChar no flag but MB_ERR_INVALID_CHARS. Windows
// fails such a call (ERROR_INVALID_FLAGS, ERROR_INVALID_PARAMETER) and so does the wrapper, after the
// report: a program on a system whose ANSI code page is UTF-8 would get every text empty. Linked into
// every test program (velkin_test pulls in its anchor); the wrappers run on the calling thread.
#include <windows.h>

#include "tests/support/import_guard.h"

// Referenced by the linker option that velkin_test gives every test program, so the archive member
// (and its static wrappers) is always linked.
extern "C" {
int velkin_utf8_conversion_guard = 0;
}

namespace g_t::test {

namespace {

int WINAPI checked_wide_to_multi(UINT code_page, DWORD flags, LPCWCH text, int size, LPSTR out, int out_size,
                                 LPCCH default_char, LPBOOL used_default);
int WINAPI checked_multi_to_wide(UINT code_page, DWORD flags, LPCCH text, int size, LPWSTR out, int out_size);

import_wrapper_t<decltype(&::WideCharToMultiByte)> wide_to_multi_import("kernel32.dll", "WideCharToMultiByte",
                                                                        &checked_wide_to_multi);
import_wrapper_t<decltype(&::MultiByteToWideChar)> multi_to_wide_import("kernel32.dll", "MultiByteToWideChar",
                                                                        &checked_multi_to_wide);

int WINAPI checked_wide_to_multi(UINT code_page, DWORD flags, LPCWCH text, int size, LPSTR out, int out_size,
                                 LPCCH default_char, LPBOOL used_default) {
  if (code_page == CP_UTF8 && (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS))) {
    report_broken_rule("WideCharToMultiByte", "CP_UTF8 with flags other than WC_ERR_INVALID_CHARS",
                       __builtin_return_address(0));
    ::SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (code_page == CP_UTF8 && (default_char || used_default)) {
    report_broken_rule("WideCharToMultiByte", "CP_UTF8 with a default character or its flag",
                       __builtin_return_address(0));
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return wide_to_multi_import.real(code_page, flags, text, size, out, out_size, default_char, used_default);
}

int WINAPI checked_multi_to_wide(UINT code_page, DWORD flags, LPCCH text, int size, LPWSTR out, int out_size) {
  if (code_page == CP_UTF8 && (flags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS))) {
    report_broken_rule("MultiByteToWideChar", "CP_UTF8 with flags other than MB_ERR_INVALID_CHARS",
                       __builtin_return_address(0));
    ::SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return multi_to_wide_import.real(code_page, flags, text, size, out, out_size);
}

}  // namespace

}  // namespace g_t::test
