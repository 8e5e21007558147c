// Runs targets over numbered inputs: a watchdog for hangs, the allocation meter for memory, and the
// fatal-check and crash paths of this process turned into failure reports that save the input.
// The runner's thread feeds the inputs; the watchdog runs on a thread of its own.
#pragma once
#include <cstdint>
#include <string>

#include "tools/fuzz/fuzz_target.h"

namespace g_t::fuzz {

struct run_options_t {
  uint64_t seed = 1;            // the run's seed number
  uint64_t first = 0;           // index of the first input
  uint64_t file_inputs = 2000;  // inputs per in-process target
  uint64_t pipe_inputs = 20;    // inputs per pipe target
  std::wstring out_dir;         // where failing inputs are saved (made when needed)
  bool verbose = false;         // one line per input: index, how it was made, verdict
  std::wstring replay;          // a saved input file fed once instead of the numbered inputs
};

struct run_result_t {
  std::string target;
  uint64_t inputs = 0;
  uint64_t accepted = 0, refused = 0, crashed = 0, hung = 0;
  uint64_t failures = 0;  // broken contracts (crashes and hangs of pipe targets included)
  double seconds = 0;
};

// Installs the fatal-check handler, the crash filter and the watchdog; once per process.
void install_guards(const run_options_t& options);

run_result_t run_target(target_t& target, const run_options_t& options);

}  // namespace g_t::fuzz
