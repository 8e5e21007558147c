// One reader or pipe peer under hostile input: its seeds, and one input fed to the real code with the
// reader's contract checked afterwards. Targets run on the runner's thread, one input at a time.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/fuzz/fuzz_input.h"

namespace g_t::fuzz {

// How the reader took an input.
enum class verdict_t {
  accepted,  // read (or answered) as data
  refused,   // turned away by the reader's bad-input rule (a rejected file, a peer that was dropped)
  crashed,   // a program of a pipe target crashed or ended through a fatal check
  hung,      // a program of a pipe target did not end its exchange within the time limit
};

// The contract was broken in a way the target can tell: a stored file changed, a refused record was
// altered, memory grew past the bound, a program ended with the wrong code.
struct failure_t : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class target_t {
 public:
  virtual ~target_t() = default;
  virtual std::string name() const = 0;
  // Pipe targets start real programs for their inputs: runs give them fewer inputs.
  virtual bool is_pipe() const { return false; }
  // Longest time one input may take before it counts as a hang of this process. A pipe session's own
  // waits are bounded (the start, the writing, the reading and the end, up to 20 s each, and a peer's
  // end): only a wait without a bound may pass this, not a slow program on a loaded machine.
  virtual DWORD time_limit_ms() const { return is_pipe() ? 120000 : 10000; }

  // Once, before the first input: folders, sandboxes, copies of the programs.
  virtual void open() {}
  virtual std::vector<seed_t> seeds() = 0;
  // Feeds one input. Throws failure_t when the contract is broken.
  virtual verdict_t run(const bytes_t& input) = 0;
  // Once, after the last input.
  virtual void close() {}
};

using target_list_t = std::vector<std::unique_ptr<target_t>>;

// The targets of the program that links this function.
target_list_t make_targets();

// "fixtures\" beside the program, where the build puts the tests' fixture files.
std::wstring fixture_dir();
bytes_t read_file(const std::wstring& path);
// Writes the whole file (replacing it); false when it could not.
bool write_file(const std::wstring& path, const bytes_t& bytes);
bool file_exists(const std::wstring& path);
// A fixture file as a seed named after it; a missing fixture is a broken build: the run stops.
seed_t fixture_seed(const wchar_t* name);
// The 18 bytes of a WAVEFORMATEX of 48 kHz stereo 16-bit PCM, the renderer targets' stream format.
bytes_t stereo_pcm_format();

}  // namespace g_t::fuzz
