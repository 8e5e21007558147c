// The image plug-in host: connects to the main program's sandbox pipe, loads every plug-in and
// serves requests on the main thread until the pipe ends, the main program goes or a request hangs.
#include <windows.h>
#include <ole2.h>

#include <cstdlib>

#include "core/base/app_name.h"
#include "core/base/trace.h"
#include "core/child/child_process.h"
#include "helpers/plugin_host/host_paths.h"
#include "helpers/plugin_host/import_patch.h"
#include "helpers/plugin_host/plugin_list.h"
#include "helpers/plugin_host/request_server.h"

namespace g_t {
namespace {

// A crashed plug-in ends the host with the normal exit, so the plug-ins are freed and the archive
// helper program ends with it; the main program starts a new host for the next piece of work.
LONG WINAPI host_crash_filter(EXCEPTION_POINTERS* info) {
  if (info && info->ExceptionRecord && is_quiet_crash_code(info->ExceptionRecord->ExceptionCode)) std::exit(0);
  return EXCEPTION_CONTINUE_SEARCH;
}

// The helper programs write no log: a failed check ends the host quietly, with no window.
[[noreturn]] void host_fatal(const char*, const char*) { std::abort(); }

DWORD WINAPI host_alive_thread(void*) {
  for (;;) {
    ::Sleep(1000);
    if (!is_app_alive()) quick_exit_process(0);
  }
}

}  // namespace
}  // namespace g_t

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  using namespace g_t;
  ::SetUnhandledExceptionFilter(host_crash_filter);
  set_fatal_handler(host_fatal);
  // Not checked: a pipe that did not open shows as a short read of the first command code.
  HANDLE pipe = open_main_pipe(make_pipe_name(L"_sandbox"));
  int host_mode = show_command;  // the main program passes the mode in the show-window field
  // A single-threaded apartment with OLE: plug-ins that call OleInitialize themselves or show OLE
  // controls in their configuration dialogs need it on this thread (in the multi-threaded apartment
  // OleInitialize fails); the WIC and ZIP adapters work in either.
  ::OleInitialize(nullptr);
  patch_imports(nullptr);
  ::CloseHandle(::CreateThread(nullptr, 0, host_alive_thread, nullptr, 0, nullptr));
  build_plugin_list(plugin_list(), get_module_dir_plain(), host_mode);
  host_t host{host_pipe_t(pipe), plugin_list()};
  serve_requests(host);
}
