// The frame every child process of the main program shares (the playback process, the renderer
// process and the plug-in host): the main-program liveness probe, opening the main program's pipe, the
// request watchdog on a pooled thread, shutdown once with a kill timer, the quiet crash filter and the
// short "error.log" record.
// Any thread; the watchdog's fields are written by the one thread that serves requests.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace g_t {

// -- Liveness --------------------------------------------------------------------------------------

// Whether the main program of `app_name` still runs: its hidden application window (class
// app_name + "_app_window_t", title app_name + "_app_window") exists, or its single-instance mutex
// "Global\" + app_name + "_mutex" does. The mutex is only opened, never created, so a probe at the
// moment the main program ends cannot take the name from a new instance that is starting.
bool is_app_alive(const wchar_t* app_name);
bool is_app_alive();  // for this process's application name

// -- The main program's pipe ----------------------------------------------------------------------------

// How long a child tries to open its pipe.
constexpr DWORD main_pipe_patience_ms = 3000;

// The client end of the pipe `name` that the main program serves, opened for reading and writing. The
// one instance made for this child may be held a moment by a stranger that the main program is turning
// away, so a failed open (or an instance that `accept` refuses, which is closed at once) is tried again
// for up to `patience_ms`. INVALID_HANDLE_VALUE when none opened in that time.
HANDLE open_main_pipe(const std::wstring& name, const std::function<bool(HANDLE pipe)>& accept = nullptr,
                      DWORD patience_ms = main_pipe_patience_ms);

// -- Pooled threads ---------------------------------------------------------------------------------

// Runs `fn` on an idle pooled thread (COM initialised apartment-threaded), or on a new one when
// every pooled thread is busy. The pool lives as long as the process.
void pool_run(std::function<void()> fn);

// -- Watchdog ---------------------------------------------------------------------------------------

// One request at a time is armed with a deadline; a pooled thread looks every 100 ms and calls
// `on_expired` once for a request that is still armed 1 ms or more past its deadline. The process
// normally ends inside `on_expired`. Deadlines are timeGetTime values and survive its wrap.
class watchdog_t {
 public:
  static constexpr DWORD poll_ms = 100;

  // Starts the watching thread. The object must outlive the process's use of it (it is never
  // destroyed while its thread runs).
  explicit watchdog_t(std::function<void()> on_expired);
  watchdog_t(const watchdog_t&) = delete;
  watchdog_t& operator=(const watchdog_t&) = delete;

  // Arms for a request that must end within `timeout_ms` from now; returns the request's number.
  int32_t arm(uint32_t timeout_ms);
  // Disarms when `seq` is still the number of the latest armed request.
  void finish(int32_t seq);

  // Whether `now` is at least 1 ms past `deadline`, counting with wrap-around.
  static bool is_past(uint32_t deadline, uint32_t now) { return deadline - now > 0x80000000u; }

 private:
  void run();

  std::function<void()> on_expired_;
  std::atomic<uint32_t> deadline_{0};
  std::atomic<int32_t> seq_{0};
  std::atomic<bool> disarmed_{true};
};

// -- Shutdown ---------------------------------------------------------------------------------------

// How long an orderly shutdown may take before the kill timer ends the process with code 0.
constexpr DWORD shutdown_kill_ms = 5000;

// True for the first caller in the process, which goes on to shut down; that call also starts the
// kill timer. Every later caller gets false at once and must leave the shutdown to the first.
bool begin_shutdown();

// -- Crashes and fatal checks -----------------------------------------------------------------------

// Whether an exception code is one that ends a child process quietly (access violation, division
// by zero and the other codes of a crashed plug-in or filter).
bool is_quiet_crash_code(DWORD code);

// Unhandled-exception filter: the quiet crash codes end the process without the system's error
// report; every other code goes on to the system.
LONG WINAPI quiet_crash_filter(EXCEPTION_POINTERS* info);

// The short record of a failed check in a child: "<signature>:\r\n<expression>", then
// write_error_log_and_abort.
[[noreturn]] void fatal_error(const char* signature, const char* expression);

// Appends the local date and time, `text` and two line ends to "error.log" in the per-user folder,
// then ends the process abnormally. No trace stack and no window.
[[noreturn]] void write_error_log_and_abort(const std::string& text);

// The record as it is written (exposed for tests).
std::string format_child_error(const SYSTEMTIME& time, const std::string& text);

// Makes every TRACE(...) of this process end through fatal_error instead of the main program's
// error window.
void install_child_fatal_handler();

}  // namespace g_t
