// A pipe server program under hostile requests: a sandbox that holds the program with its own
// application name and the main program's mutex, and one session per input, in which the program is
// started under the debugger, takes the input, is read from, and must end once its pipe ends, with a
// normal exit, in time and within its memory bound. Runner thread.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/base/handles.h"
#include "tests/support/sandbox.h"
#include "tools/fuzz/debugged_child.h"
#include "tools/fuzz/fuzz_target.h"
#include "tools/fuzz/server_pipe.h"

namespace g_t::fuzz {

struct session_t {
  bytes_t replies;         // everything the program wrote
  bool answered = false;   // `done` held: the program took the whole input as requests
  verdict_t verdict = verdict_t::refused;
  std::wstring crash_module;  // where a crash happened
};

class server_run_t {
 public:
  // Most memory a program may hold at once during one session.
  static constexpr size_t memory_bound = size_t(512) << 20;
  // Time a program has to connect, and to end once its pipe has ended.
  static constexpr DWORD connect_ms = 20000;
  static constexpr DWORD end_ms = 20000;

  // `exe` is copied into a new sandbox named after `label`; `suffix` names its pipe ("_saver").
  server_run_t(const char* label, const wchar_t* exe, const wchar_t* suffix);
  ~server_run_t();

  test::sandbox_t& box() { return *box_; }

  // One session: `bytes` are written as they are, then the replies are read until `done(replies)`
  // holds, the pipe ends, or `quiet_ms` pass without a reply; then the pipe is closed. `show` goes
  // into the show-window field of the start (the plug-in host takes its mode there). A crash, a
  // hang and an exit other than 0 are verdicts; a broken memory bound or a program that never
  // connected throws failure_t.
  session_t run(const bytes_t& bytes, const std::function<bool(const bytes_t&)>& done, DWORD quiet_ms,
                WORD show = SW_SHOWDEFAULT);

 private:
  std::unique_ptr<test::sandbox_t> box_;
  std::wstring exe_, pipe_name_;
  handle_t app_mutex_;  // the main program's: the programs end themselves without it
};

}  // namespace g_t::fuzz
