// The hostile-input program's entry: picks targets and counts from the command line, runs them and
// prints one table row per target. Main thread.
//   <program> [all | files | pipes | <target>...] [--seed N] [--first I] [--inputs N] [--pipe-inputs N] [--out DIR] [--verbose]
//   <program> <target> --replay FILE    feeds a saved input once
//   <program> --list
// "files" runs the targets that read files in this process, "pipes" those that start programs.
// Exit code 0 when no target broke its contract, 1 when one did; a crash or hang of this process
// itself ends it at once with 2 or 3 after naming the input.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "core/base/trace.h"
#include "tools/fuzz/fuzz_runner.h"

namespace {

using namespace g_t::fuzz;

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The machine's load where the system shows it (Wine maps the host's root to Z:).
std::string machine_load() {
  bytes_t b = read_file(L"Z:\\proc\\loadavg");
  std::string s(b.begin(), b.end());
  size_t end = s.find(' ');
  for (int i = 0; i < 2 && end != std::string::npos; ++i) end = s.find(' ', end + 1);
  return end == std::string::npos ? std::string("unknown") : s.substr(0, end);
}

int usage() {
  std::printf("usage: [all | files | pipes | <target>...] [--seed N] [--first I] [--inputs N] [--pipe-inputs N] [--out DIR] [--verbose]"
              " | <target> --replay FILE | --list\n");
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  run_options_t options;
  std::vector<std::string> wanted;
  bool list = false;
  std::wstring group;  // "files" or "pipes": only those of that kind
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    auto value = [&]() -> unsigned long long { return i + 1 < argc ? std::wcstoull(argv[++i], nullptr, 10) : 0; };
    if (a == L"--seed") options.seed = value();
    else if (a == L"--first") options.first = value();
    else if (a == L"--inputs") options.file_inputs = value();
    else if (a == L"--pipe-inputs") options.pipe_inputs = value();
    else if (a == L"--out" && i + 1 < argc) options.out_dir = argv[++i];
    else if (a == L"--list") list = true;
    else if (a == L"--verbose") options.verbose = true;
    else if (a == L"--replay" && i + 1 < argc) options.replay = argv[++i];
    else if (a.rfind(L"--", 0) == 0) return usage();
    else if (a == L"files" || a == L"pipes") group = a;
    else if (a != L"all") wanted.push_back(narrow(a));
  }
  target_list_t targets = make_targets();
  if (list) {
    for (auto& t : targets) std::printf("%s%s\n", t->name().c_str(), t->is_pipe() ? " (pipe)" : "");
    return 0;
  }
  // A single input named on the command line runs for pipe targets too.
  if (!wanted.empty() && options.file_inputs == 1) options.pipe_inputs = 1;
  for (const std::string& w : wanted) {
    bool known = false;
    for (auto& t : targets) known |= t->name() == w;
    if (!known) {
      std::printf("no target \"%s\" (--list shows them)\n", w.c_str());
      return 1;
    }
  }
  // Some readers work with shell items, as they do on the programs' UI threads.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  install_guards(options);
  std::printf("seed %llu, first input %llu, load before: %s\n", static_cast<unsigned long long>(options.seed),
              static_cast<unsigned long long>(options.first), machine_load().c_str());
  std::printf("%-20s %9s %9s %9s %8s %6s %9s %10s\n", "target", "inputs", "accepted", "refused", "crashes", "hangs",
              "failures", "inputs/s");
  std::fflush(stdout);
  bool failed = false;
  for (auto& t : targets) {
    bool run = wanted.empty() && (group.empty() || t->is_pipe() == (group == L"pipes"));
    for (const std::string& w : wanted) run |= t->name() == w;
    if (!run) continue;
    run_result_t r = run_target(*t, options);
    std::printf("%-20s %9llu %9llu %9llu %8llu %6llu %9llu %10.1f\n", r.target.c_str(),
                static_cast<unsigned long long>(r.inputs), static_cast<unsigned long long>(r.accepted),
                static_cast<unsigned long long>(r.refused), static_cast<unsigned long long>(r.crashed),
                static_cast<unsigned long long>(r.hung), static_cast<unsigned long long>(r.failures),
                r.seconds > 0 ? static_cast<double>(r.inputs) / r.seconds : 0.0);
    std::fflush(stdout);
    failed |= r.failures != 0;
  }
  std::printf("load after: %s\n", machine_load().c_str());
  std::fflush(stdout);
  // Ends at once, as the programs do: the C runtime's exit would take down the readers' singletons under
  // threads that may still be running.
  g_t::quick_exit_process(failed ? 1 : 0);
}
