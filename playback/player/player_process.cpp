// Start-up, liveness and shutdown of the playback process. Start-up runs on the main thread; the
// shutdown on whichever of the main, liveness and watchdog threads gets there first.
#include "playback/player/player_process.h"

#include <mfapi.h>
#include <ole2.h>
#include <tlhelp32.h>

#include "core/base/app_name.h"
#include "core/base/trace.h"
#include "core/clients/player_protocol.h"

namespace g_t {

namespace {

constexpr DWORD liveness_poll_ms = 1000;

DWORD WINAPI app_alive_thread(void*) {
  for (;;) {
    if (!is_app_alive()) shut_down_and_exit();
    ::Sleep(liveness_poll_ms);
  }
}

// Stops the graph and waits until it says so; the kill timer bounds a graph that never stops.
void stop_graph(session_t& s) {
  if (!s.media_control) return;
  s.media_control->Stop();
  for (;;) {
    OAFilterState state = State_Running;
    if (FAILED(s.media_control->GetState(0, &state)) || state == State_Stopped) return;
    ::Sleep(1);
  }
}

// The id of the process that started this one; 0 when it cannot be told.
DWORD parent_process_id() {
  DWORD parent = 0;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  const DWORD self = ::GetCurrentProcessId();
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      break;
    }
  ::CloseHandle(snapshot);
  return parent;
}

// The player pipe, when the program that started this process serves it: another program that made the
// name first gets nothing from us. Otherwise INVALID_HANDLE_VALUE, which ends the process as a failed
// open does.
HANDLE open_player_pipe() {
  const DWORD parent = parent_process_id();
  return open_main_pipe(make_pipe_name(player_pipe_suffix), [parent](HANDLE pipe) {
    ULONG server = 0;
    return parent != 0 && ::GetNamedPipeServerProcessId(pipe, &server) && server == parent;
  });
}

}  // namespace

player_process_t& player_process_t::inst() {
  static player_process_t* p = new player_process_t;
  return *p;
}

watchdog_t& player_process_t::watchdog() {
  if (!watchdog_) watchdog_ = new watchdog_t([] { shut_down_and_exit(); });
  return *watchdog_;
}

void exit_process() { quick_exit_process(0); }

void wait_for_shutdown() {
  for (;;) ::Sleep(INFINITE);
}

void shut_down_and_exit() {
  shutdown_process(false);
  wait_for_shutdown();
}

void shutdown_process(bool /*keep_renderer*/) {
  if (!begin_shutdown()) return;
  // The renderer is never ended from here, whatever the main program asked: another player (the prepared
  // next item) may be playing through it, and it ends itself once its last channel is gone. The main
  // program still ends a renderer it no longer wants (kill_stale_renderer).
  for (session_t* s : player_process_t::inst().session_list) {
    // The renderer's requests run and pause the graph from threads of their own: they end first, or
    // one could start the graph again as it stops, or run it as it is released.
    if (s->wasapi_filter) s->wasapi_filter->end_requests();
    stop_graph(*s);
    delete s;
  }
  exit_process();
}

void install_crash_handling() {
  ::SetUnhandledExceptionFilter(quiet_crash_filter);
  install_child_fatal_handler();
}

void start_player_process() {
  TRACE_ENTER();
  install_crash_handling();
  HANDLE alive = ::CreateThread(nullptr, 0, app_alive_thread, nullptr, 0, nullptr);
  TRACE(alive != nullptr);
  ::CloseHandle(alive);
  player_process_t& p = player_process_t::inst();
  // Not checked: a pipe that did not open shows as a short read of the first command code.
  p.player_pipe = open_player_pipe();
  ::CoInitialize(nullptr);
  ::OleInitialize(nullptr);
  ::MFStartup(MF_VERSION, MFSTARTUP_LITE);
  p.session_list.push_back(new session_t);
}

}  // namespace g_t
