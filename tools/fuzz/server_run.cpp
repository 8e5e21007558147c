// Sessions of a pipe server program under hostile requests. Runner thread.
#include "tools/fuzz/server_run.h"

#include <cstdio>

namespace g_t::fuzz {

namespace {
// Longest a session may go on reading replies.
constexpr DWORD read_ms = 20000;
}  // namespace

server_run_t::server_run_t(const char* label, const wchar_t* exe, const wchar_t* suffix)
    : box_(std::make_unique<test::sandbox_t>(label)) {
  exe_ = box_->install(exe);
  pipe_name_ = L"\\\\.\\pipe\\" + box_->app_name() + suffix;
  box_->make_user_dir();
  app_mutex_.reset(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box_->app_name() + L"_mutex").c_str()));
}

server_run_t::~server_run_t() = default;

session_t server_run_t::run(const bytes_t& bytes, const std::function<bool(const bytes_t&)>& done, DWORD quiet_ms,
                            WORD show) {
  session_t s;
  server_pipe_t pipe;
  if (!pipe.create(pipe_name_)) throw failure_t("the pipe could not be created");
  debugged_child_t child;
  if (!child.start(exe_, show))
    throw failure_t("the program could not be started (error " + std::to_string(child.start_error()) + ")");
  if (!pipe.accept(child.process(), child.id(), connect_ms)) {
    if (!child.wait(end_ms)) child.kill();
    if (child.crash_code()) {
      s.verdict = verdict_t::crashed;
      s.crash_module = child.crash_module();
      return s;
    }
    throw failure_t("the program did not connect");
  }
  // A program that ends while the input is still going in has refused it: the reading says so.
  pipe.write(bytes, read_ms);
  s.answered = pipe.read_until(s.replies, done, quiet_ms, read_ms);
  pipe.close();
  // The peak is read until the end: a program may size its memory by a count long after it read it.
  size_t memory = 0;
  if (!child.wait_noting_peak(end_ms, &memory)) {
    std::printf("  %ls: no end; its threads then:\n%ls", exe_.c_str(), child.hang_stacks().c_str());
    s.verdict = verdict_t::hung;
    return s;
  }
  if (child.crash_code()) {
    std::printf("  %ls: exception 0x%08lX in %ls\n    stack: %ls\n", exe_.c_str(), child.crash_code(),
                child.crash_place().empty() ? child.crash_module().c_str() : child.crash_place().c_str(),
                child.crash_stack().c_str());
    s.verdict = verdict_t::crashed;
    s.crash_module = child.crash_module();
    return s;
  }
  if (child.exit_code() != 0) {
    // Code 3 is a fatal check (or abort) of the program's own; its record says which.
    const std::wstring log = box_->user_dir() + L"error.log";
    bytes_t record = read_file(log);
    ::DeleteFileW(log.c_str());
    std::printf("  %ls: exit code %lu\n%.*s", exe_.c_str(), child.exit_code(), static_cast<int>(record.size()),
                reinterpret_cast<const char*>(record.data()));
    s.verdict = verdict_t::crashed;
    return s;
  }
  if (memory > memory_bound) throw failure_t("the program held " + std::to_string(memory) + " bytes at once");
  s.verdict = s.answered ? verdict_t::accepted : verdict_t::refused;
  return s;
}

}  // namespace g_t::fuzz
