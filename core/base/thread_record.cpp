// Per-thread record storage: one heap block per thread, found through a TLS slot, freed at thread exit.
#include "core/base/thread_record.h"

#include <algorithm>
#include <new>

namespace g_t {
namespace detail {

static volatile LONG live_records = 0;

thread_record_t& make_thread_record() {
  // Runs once per thread; allocation failure here has nowhere to be reported, so it ends the process.
  auto* r = new (std::nothrow) thread_record_t;
  if (!r) ::ExitProcess(3);
  ::TlsSetValue(thread_record_slot(), r);
  ::InterlockedIncrement(&live_records);
  return *r;
}

static void free_thread_record() {
  auto* r = static_cast<thread_record_t*>(::TlsGetValue(thread_record_slot()));
  if (!r) return;
  ::TlsSetValue(thread_record_slot(), nullptr);
  delete r;
  ::InterlockedDecrement(&live_records);
}

static void NTAPI on_tls_event(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_DETACH) free_thread_record();
}

}  // namespace detail

long live_thread_records() { return detail::live_records; }

void fiber_context_t::save_from(const thread_record_t& r) {
  wid = r.wid;
  is_background = r.is_background;
  work_id = r.work_id;
  work_seq = r.work_seq;
  worker = r.worker;
  blocked_process = r.blocked_process;
  trace_depth = r.trace_depth;
  std::copy_n(r.trace, std::clamp(r.trace_depth, 0, trace_capacity), trace);
}

void fiber_context_t::load_into(thread_record_t& r) const {
  r.wid = wid;
  r.is_background = is_background;
  r.work_id = work_id;
  r.work_seq = work_seq;
  r.worker = worker;
  r.blocked_process = blocked_process;
  r.trace_depth = trace_depth;
  std::copy_n(trace, std::clamp(trace_depth, 0, trace_capacity), r.trace);
}

}  // namespace g_t

// Thread-exit notification through the image's TLS callback list (the loader calls it for every thread).
extern "C" {
extern const IMAGE_TLS_DIRECTORY _tls_used;
__attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK velkin_thread_record_tls_callback =
    g_t::detail::on_tls_event;
}
static const void* const force_tls_directory __attribute__((used)) = &_tls_used;
