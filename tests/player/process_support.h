// Playback processes of the main program's player client in test sandboxes: the scripted stand-in
// installed under the playback program's name, its request log, and the client's options pointing
// at the sandbox. Test thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/handles.h"
#include "player/process/process.h"
#include "tests/playback/player_harness.h"
#include "tests/support/sandbox.h"

namespace player_test {

using process_t = g_t::player_view_t::process_t;

// Releases the holder's reference at the end of its scope.
struct process_release_t {
  void operator()(process_t* p) const { p->release(); }
};
using process_ptr_t = std::unique_ptr<process_t, process_release_t>;

// A sandbox whose playback program is the stand-in, in the sandbox's folder or in a sub-folder of it.
class stand_in_box_t {
 public:
  explicit stand_in_box_t(const char* label, const std::string& script = "", const std::wstring& sub_dir = L"");

  g_t::test::sandbox_t box;

  const std::wstring& program_dir() const { return program_dir_; }
  void write_script(const std::string& script) const;
  // The client's options for this sandbox, with player_timeout `timeout_s`.
  process_t::options_t options(int timeout_s = 10) const;
  // A started process; throws what the start throws.
  process_ptr_t start(int timeout_s = 10) const;

  // The lines one stand-in logged (see the stand-in's header comment), and their codes.
  std::vector<std::string> log(DWORD pid) const;
  std::vector<uint32_t> codes(DWORD pid) const;
  // The ids of every stand-in that started from the program folder.
  std::vector<DWORD> started() const;

 private:
  std::wstring program_dir_;
};

// Points every later playback process of this test program at a stand-in that plays a paused item
// (1 of 60 s), so that windows which open media play without the real playback program; `more`
// adds rules to its script (a missing item: "9 u32:0").
void play_through_paused_stand_in(const std::string& more = "");

// The client's options for a playback program in `program_dir` of `box`, with player_timeout `timeout_s`.
process_t::options_t options_for(const g_t::test::sandbox_t& box, const std::wstring& program_dir, int timeout_s);

// A set_path_async on a thread of its own, held up by the stand-in; built once the request has arrived.
class hanging_request_t {
 public:
  hanging_request_t(process_t* p, const stand_in_box_t& run);
  ~hanging_request_t();
  // Waits for the request's end: 1 it succeeded, 2 it failed with failed_t.
  int outcome();

 private:
  std::thread thread_;
  std::atomic<int> outcome_{0};
};

// A sandbox with the real playback program, the main program's application window and mutex of the
// sandbox's name (so the process sees its main program alive), and a generated WAV of a 1 kHz tone.
class real_player_box_t {
 public:
  real_player_box_t(const char* label, double seconds);

  g_t::test::sandbox_t box;
  const std::wstring wav;
  process_t::options_t options() const { return options_for(box, box.dir(), 10); }

 private:
  playback_test::app_window_t app_window_;
  g_t::handle_t app_mutex_;
};

// The log line of a request: its code, then the hexadecimal bytes of its fields.
std::string line(const playback_test::player_request_t& request);

// A handle to wait on a process by id (null when it is gone already).
g_t::handle_t open_process(DWORD pid);
// Whether the process ended within `ms`, with its exit code.
bool ended(const g_t::handle_t& process, DWORD ms, DWORD* code = nullptr);

}  // namespace player_test
