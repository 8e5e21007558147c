// Widens the file sharing of the host and of every Susie plug-in: their kernel32 imports of
// CreateFileA, CreateFileW and OpenFile are redirected to hooks that open with full sharing, so a
// decode never locks the user's file against other programs. Request thread only.
#pragma once
#include <windows.h>

namespace g_t {

// Redirects the module's imports (null: the host's own module). The real functions are taken from
// kernel32 before the first patch. Modules that the module loads itself are not patched.
void patch_imports(HMODULE module);

// The hooks, exposed for tests: each calls the real function with full sharing.
HANDLE WINAPI create_file_a_hook(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE template_file);
HANDLE WINAPI create_file_w_hook(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE template_file);
HFILE WINAPI open_file_hook(LPCSTR name, LPOFSTRUCT info, UINT style);

// The style OpenFile is called with: every share mode becomes "deny none".
UINT fully_shared_open_style(UINT style);

}  // namespace g_t
