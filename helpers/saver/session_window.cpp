// The saver's session-end window and its thread.
#include "helpers/saver/session_window.h"

#include <windows.h>
#include <process.h>

#include "core/base/trace.h"
#include "helpers/saver/blob_store.h"

namespace g_t::saver {
namespace {

constexpr const wchar_t* window_class = L"saver_session_t";
// The last of the applications' range: Windows ends processes of a higher level first, so the main
// program (at the default level) has sent its last blobs before the saver is told.
constexpr DWORD shutdown_level = 0x100;

LRESULT CALLBACK session_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The process may be ended as soon as this returns: what it holds is written now. A blob that
      // still comes (the main program's last send) is written when the pipe ends.
      if (wparam) {
        try {
          flush_blobs();
        } catch (...) {  // nothing crosses the system's frames; the pipe's end tries again
        }
      }
      return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

unsigned __stdcall session_thread(void*) {
  TRACE_ENTER();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = session_proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = window_class;
  if (!::RegisterClassW(&wc)) return 0;
  // Top-level and never shown: a message-only window is not told of the session's end.
  HWND window = ::CreateWindowExW(0, window_class, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  wc.hInstance, nullptr);
  if (!window) return 0;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}

}  // namespace

void start_session_window() {
  ::SetProcessShutdownParameters(shutdown_level, 0);
  uintptr_t thread = ::_beginthreadex(nullptr, 0, session_thread, nullptr, 0, nullptr);
  if (thread) ::CloseHandle(reinterpret_cast<HANDLE>(thread));
}

}  // namespace g_t::saver
