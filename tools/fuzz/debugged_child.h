// A program started under this process's debugger, so that its crashes are seen even where its own
// crash filter ends it quietly with a normal exit code. The debugger runs on a thread of its own; the
// other members may be called from the runner thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "core/base/handles.h"

namespace g_t::fuzz {

// A stopped thread's place (its instruction as module+offset) and its stack, read crudely: every word
// near the stack's top that points into a module, so that a crash or a wait in a system DLL still shows
// which code of ours called into it.
std::wstring thread_stack(HANDLE process, HANDLE thread);
// The same, read on a thread of its own (stopping the thread meanwhile when `suspend`) and given up after
// `ms`: reading a thread's registers waits for that thread, and under Wine one that stands in an
// exception's debug event never answers. A reading given up ends when the thread's program does.
std::wstring stack_within(HANDLE process, HANDLE thread, bool suspend, DWORD ms);

class debugged_child_t {
 public:
  debugged_child_t() = default;
  ~debugged_child_t();  // ends the program if it still runs
  debugged_child_t(const debugged_child_t&) = delete;
  debugged_child_t& operator=(const debugged_child_t&) = delete;

  // Starts `exe` without arguments (the way the main program starts its children), with `show` in
  // the show-window field. False when it could not be started, after a few tries; then
  // start_error() is the system's error of the last try.
  bool start(const std::wstring& exe, WORD show = SW_SHOWDEFAULT);
  DWORD start_error() const { return start_error_; }

  // Waits up to `ms` for the end; true when it has ended.
  bool wait(DWORD ms) const;
  // Ends it (the end then counts as neither a crash nor its own exit).
  void kill();

  bool running() const { return process_ && !wait(0); }
  HANDLE process() const { return process_.get(); }
  DWORD id() const { return id_; }
  // After the end: the exit code; and the code of an exception that nothing in the program handled
  // (0 when there was none).
  DWORD exit_code() const;
  DWORD crash_code() const { return crash_code_; }
  // The file name of the module the crash happened in ("" when unknown).
  const std::wstring& crash_module() const { return crash_module_; }
  // The crash's address as module+offset, and the module addresses found on the crashed thread's stack,
  // nearest first ("" when unknown).
  const std::wstring& crash_place() const { return crash_place_; }
  const std::wstring& crash_stack() const { return crash_stack_; }
  // For a program that had to be ended for not ending: each of its threads' places and stacks then, a
  // line each ("" when none could be read).
  const std::wstring& hang_stacks() const { return hang_stacks_; }
  bool killed() const { return killed_; }

  // The most memory the program has held at once so far (0 once it has ended).
  size_t peak_memory() const;
  // Each thread of the running program: its place and stack, a line each; the threads are stopped
  // while they are read.
  std::wstring thread_stacks() const;
  // Waits up to `ms` for the end, raising `*peak` to each reading of peak_memory meanwhile (a
  // program may size its memory by a count long after it read it). A program still running then is
  // ended and false returned.
  bool wait_noting_peak(DWORD ms, size_t* peak);

 private:
  static DWORD WINAPI debug_thread(void* self);
  void debug_loop();

  std::wstring exe_;
  WORD show_ = SW_SHOWDEFAULT;
  handle_t process_;
  handle_t thread_;   // the debugger thread
  handle_t started_;  // set once the start has been tried
  DWORD id_ = 0;
  bool start_ok_ = false;
  DWORD start_error_ = 0;
  std::atomic<DWORD> crash_code_{0};
  std::wstring crash_module_;  // these three written by the debugger thread before the program ends
  std::wstring crash_place_;
  std::wstring crash_stack_;
  std::wstring hang_stacks_;  // written by the runner thread
  std::atomic<bool> killed_{false};
};

}  // namespace g_t::fuzz
