// The per-thread record every thread carries (window index, work, worker, host process, fiber, trace stack).
// Each thread touches only its own record, so nothing here locks.
#pragma once
#include <windows.h>

namespace g_t {

struct worker_thread_t;
struct fiber_t;

constexpr int MAX_WINDOW = 16;       // g_wid value meaning "all windows or none in particular"
constexpr int trace_capacity = 1024;

struct thread_record_t {
  int wid = MAX_WINDOW;
  bool is_background = false;
  int work_id = 0;
  int work_seq = 0;
  worker_thread_t* worker = nullptr;
  HANDLE blocked_process = nullptr;
  fiber_t* fiber = nullptr;
  int trace_depth = 0;
  const char* trace[trace_capacity];
};

// What a fiber keeps of the record while it is switched out; only the live part of the trace is copied.
struct fiber_context_t {
  int wid = MAX_WINDOW;
  bool is_background = false;
  int work_id = 0;
  int work_seq = 0;
  worker_thread_t* worker = nullptr;
  HANDLE blocked_process = nullptr;
  int trace_depth = 0;
  const char* trace[trace_capacity];

  void save_from(const thread_record_t& r);
  void load_into(thread_record_t& r) const;
};

namespace detail {
// Allocated on first use, so static initialisers of other files may already use the record.
inline DWORD thread_record_slot() {
  static const DWORD slot = ::TlsAlloc();
  return slot;
}
thread_record_t& make_thread_record();
}

// The calling thread's record, made on first use. Keeps GetLastError intact, since trace
// scopes end between a failing call and the caller's look at the error code.
inline thread_record_t& this_thread() {
  DWORD err = ::GetLastError();
  auto* r = static_cast<thread_record_t*>(::TlsGetValue(detail::thread_record_slot()));
  ::SetLastError(err);
  return r ? *r : detail::make_thread_record();
}

// Count of records alive in the process; records are freed when their thread ends.
long live_thread_records();

inline void trace_push(const char* signature) {
  thread_record_t& r = this_thread();
  if (r.trace_depth < trace_capacity) r.trace[r.trace_depth] = signature;
  ++r.trace_depth;  // deeper nesting is counted but not stored, so pops stay balanced
}

inline void trace_pop() { --this_thread().trace_depth; }

struct trace_scope_t {
  explicit trace_scope_t(const char* signature) { trace_push(signature); }
  ~trace_scope_t() { trace_pop(); }
  trace_scope_t(const trace_scope_t&) = delete;
  trace_scope_t& operator=(const trace_scope_t&) = delete;
};

// Restores g_is_background when a loader's background work ends.
struct background_scope_t {
  background_scope_t() : saved(this_thread().is_background) {}
  ~background_scope_t() { this_thread().is_background = saved; }
  bool saved;
};

}  // namespace g_t

// Record fields under the names the rest of the program uses.
#define g_wid (::g_t::this_thread().wid)
#define g_is_background (::g_t::this_thread().is_background)
#define g_work_id (::g_t::this_thread().work_id)
#define g_work_seq (::g_t::this_thread().work_seq)
#define g_worker (::g_t::this_thread().worker)
#define g_blocked_process (::g_t::this_thread().blocked_process)
#define g_fiber (::g_t::this_thread().fiber)

#define VP_CONCAT2(a, b) a##b
#define VP_CONCAT(a, b) VP_CONCAT2(a, b)
// Records the enclosing function's signature on the thread's trace stack for its lifetime.
#define TRACE_ENTER() ::g_t::trace_scope_t VP_CONCAT(trace_scope_, __LINE__)(__PRETTY_FUNCTION__)
