// Starts playback processes through the main program's player client, one after another on a thread of its
// own, and ends as the main program ends (quick_exit_process) after the time given, mostly while a start is
// going on: the test of that end checks that no child is left holding what it inherited. Arguments: the
// player pipe's name, the folder of the playback program, the time in milliseconds. Main thread and one
// starting thread.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "core/base/trace.h"
#include "player/process/process.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  using process_t = g_t::player_view_t::process_t;
  process_t::options_t options;
  options.pipe_name = argv[1];
  options.program_dir = std::wstring(argv[2]) + L"\\";
  options.timeout_s = [] { return 10; };
  std::thread([options] {
    for (;;) {
      try {
        (new process_t(options))->release();
      } catch (...) {
        // The stand-in's script ends it before it connects: every start fails, and the next one follows.
      }
    }
  }).detach();
  ::Sleep(static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
  g_t::quick_exit_process(0);
}
