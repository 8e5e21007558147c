// The hostile-input runner: inputs in order, verdicts counted, guards that save the input at fault.
// Runner thread, watchdog thread, and whichever thread a crash or fatal check happens on.
#include "tools/fuzz/fuzz_runner.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <exception>

#include "core/base/trace.h"
#include "tools/bench/bench_clock.h"
#include "tools/fuzz/alloc_meter.h"
#include "tools/fuzz/debugged_child.h"

namespace g_t::fuzz {

namespace {

// Exit codes of a run that a guard ended: the input is saved and named on the way out.
constexpr unsigned crash_exit = 2;
constexpr unsigned hang_exit = 3;

// Most failing inputs saved per target; later ones are only counted.
constexpr uint64_t max_saved = 10;

// The input being fed, for the guards. Written by the runner thread between inputs.
struct current_t {
  std::atomic<bool> busy{false};
  std::atomic<ULONGLONG> started{0};
  std::atomic<DWORD> limit_ms{0};
  std::string target;
  uint64_t index = 0;
  const input_t* input = nullptr;
  HANDLE runner = nullptr;  // the runner thread, for a look at where it waits
} current;

run_options_t g_options;

std::wstring save_input(const std::string& target, uint64_t index, const input_t& input) {
  std::wstring dir = g_options.out_dir.empty() ? L"fuzz_failures" : g_options.out_dir;
  ::CreateDirectoryW(dir.c_str(), nullptr);
  std::wstring path = dir + L"\\" + std::wstring(target.begin(), target.end()) + L"-s" +
                      std::to_wstring(g_options.seed) + L"-i" + std::to_wstring(index) + L".bin";
  write_file(path, input.bytes);
  return path;
}

void report(const char* what, const std::string& target, uint64_t index, const input_t& input,
            const std::string& detail) {
  std::wstring saved = save_input(target, index, input);
  std::printf("%s: %s input %llu (seed %llu): %s\n  made as: %s\n  saved as: %ls\n  again: --seed %llu --first %llu "
              "--inputs 1 %s\n",
              what, target.c_str(), static_cast<unsigned long long>(index),
              static_cast<unsigned long long>(g_options.seed), detail.c_str(), input.how.c_str(), saved.c_str(),
              static_cast<unsigned long long>(g_options.seed), static_cast<unsigned long long>(index), target.c_str());
  std::fflush(stdout);
}

// A guard ends the run: it names the input being fed, if any.
[[noreturn]] void end_run(const char* what, const std::string& detail, unsigned code) {
  if (current.busy && current.input) report(what, current.target, current.index, *current.input, detail);
  else std::printf("%s outside an input: %s\n", what, detail.c_str());
  std::fflush(stdout);
  quick_exit_process(code);
}

// Untrusted bytes must never reach a fatal check: a broken assumption of our own is a failure here.
[[noreturn]] void on_fatal_check(const char* signature, const char* expression) {
  end_run("FATAL CHECK", std::string(expression) + " in " + signature, crash_exit);
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* info) {
  char detail[64];
  std::snprintf(detail, sizeof detail, "exception 0x%08lX",
                info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0ul);
  end_run("CRASH", detail, crash_exit);
}

void on_terminate() { end_run("CRASH", "an exception left the reader", crash_exit); }

DWORD WINAPI watchdog(void*) {
  for (;;) {
    ::Sleep(100);
    if (!current.busy) continue;
    ULONGLONG ran = ::GetTickCount64() - current.started;
    if (ran <= current.limit_ms) continue;
    if (current.runner)
      std::printf("  the runner thread waits at: %ls\n",
                  stack_within(::GetCurrentProcess(), current.runner, true, 5000).c_str());
    end_run("HANG", "no end after " + std::to_string(ran) + " ms", hang_exit);
  }
}

// Memory one input may hold at its peak: what any reader needs plus a multiple of the input.
size_t memory_bound(size_t input_size) { return (size_t(64) << 20) + 64 * input_size; }

}  // namespace

void install_guards(const run_options_t& options) {
  g_options = options;
  set_fatal_handler(on_fatal_check);
  ::SetUnhandledExceptionFilter(on_crash);
  std::set_terminate(on_terminate);
  ::CloseHandle(::CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr));
}

run_result_t run_target(target_t& target, const run_options_t& options) {
  run_result_t r;
  r.target = target.name();
  current.target = r.target;
  if (!current.runner)
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &current.runner, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
  target.open();
  input_maker_t maker(target.seeds(), options.seed);
  uint64_t count = options.replay.empty() ? (target.is_pipe() ? options.pipe_inputs : options.file_inputs) : 1;
  double start = now_seconds();
  for (uint64_t index = options.first; index < options.first + count; ++index) {
    input_t input = options.replay.empty() ? maker.make(index) : input_t{read_file(options.replay), "replayed file"};
    current.index = index;
    current.input = &input;
    current.limit_ms = target.time_limit_ms();
    current.started = ::GetTickCount64();
    meter_reset();
    size_t base = meter_current();
    current.busy = true;
    std::string broken;
    verdict_t verdict = verdict_t::refused;
    try {
      verdict = target.run(input.bytes);
    } catch (const failure_t& f) {
      broken = f.what();
    }
    current.busy = false;
    if (broken.empty() && meter_refused())
      broken = "asked for a single block of " + std::to_string(meter_refused()) + " bytes";
    else if (broken.empty() && meter_peak() - base > memory_bound(input.bytes.size()))
      broken = "held " + std::to_string(meter_peak() - base) + " bytes for an input of " +
               std::to_string(input.bytes.size());
    ++r.inputs;
    if (options.verbose) {
      static const char* const names[] = {"accepted", "refused", "crashed", "hung"};
      std::printf("  %llu %s: %s%s%s\n", static_cast<unsigned long long>(index), names[static_cast<int>(verdict)],
                  input.how.c_str(), broken.empty() ? "" : " -- ", broken.c_str());
      std::fflush(stdout);
    }
    switch (verdict) {
      case verdict_t::accepted: ++r.accepted; break;
      case verdict_t::refused: ++r.refused; break;
      case verdict_t::crashed: ++r.crashed; break;
      case verdict_t::hung: ++r.hung; break;
    }
    if (verdict == verdict_t::crashed || verdict == verdict_t::hung) {
      broken = verdict == verdict_t::crashed ? "a program crashed" : "a program hung";
      if (r.failures < max_saved) report("FAILURE", r.target, index, input, broken);
      ++r.failures;
    } else if (!broken.empty()) {
      if (r.failures < max_saved) report("FAILURE", r.target, index, input, broken);
      ++r.failures;
    }
    current.input = nullptr;
  }
  r.seconds = now_seconds() - start;
  target.close();
  return r;
}

}  // namespace g_t::fuzz
