// The saver link: dirty flags, blob building and exchanges. save() runs on the save thread and, at
// the end of the program, on the UI thread; exchanges are serialised by the link's lock.
#include "core/clients/saver_link.h"

#include <process.h>

#include "core/clients/saver_blobs.h"
#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/threads/stack_reserve.h"

namespace g_t {

namespace {
constexpr int max_attempts = 10;
constexpr size_t playlist_reserve = 50 * 1024 * 1024;  // a large tree serialises without reallocating
constexpr int max_rounds = 3;
}  // namespace

saver_t::options_t saver_t::default_options() {
  options_t o;
  o.pipe_name = make_pipe_name(saver_pipe_suffix);
  o.saver_path = get_module_dir() + saver_exe_name;
  return o;
}

saver_t& saver_t::inst() {
  static saver_t link(default_options());
  return link;
}

saver_t::saver_t(options_t options)
    : options_(std::move(options)),
      pipe(options_.pipe_name, options_.saver_path, options_.connect_timeout_ms, options_.io_timeout_ms),
      wake(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  TRACE_ENTER();
  TRACE(wake.valid());
  ::InitializeCriticalSection(&lock);
  if (!options_.start_thread) return;
  thread.reset(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, own_code_stack, thread_proc, this, stack_reservation, &thread_id)));
  TRACE(thread.valid());
}

saver_t::~saver_t() {
  TRACE_ENTER();
  running = false;
  ::SetEvent(wake.get());
  if (thread) ::WaitForSingleObject(thread.get(), INFINITE);  // ends after its current exchange; its waits are bounded
  {
    lock_t l(&lock);
    pipe.close();
  }
  ::DeleteCriticalSection(&lock);
}

std::atomic<bool>& saver_t::flag(saver_kind_t kind) {
  static constexpr std::atomic<bool> saver_t::*flags[saver_kind_count] = {
      &saver_t::playlist_dirty, &saver_t::pin_dirty, &saver_t::everything_dirty, &saver_t::viewer_cm_dirty,
      &saver_t::viewer_bm_dirty};
  return this->*flags[kind];
}

void saver_t::set_source(saver_kind_t kind, source_t source, CRITICAL_SECTION* data_lock) {
  lock_t l(&lock);
  sources_[kind] = {source, data_lock};
}

DWORD saver_t::saver_process_id() {
  lock_t l(&lock);
  return pipe.connected() ? pipe.process_id() : 0;
}

bool saver_t::reset() {
  lock_t l(&lock);
  return restart(static_cast<saver_kind_t>(saver_kind_count));
}

// Under the link's lock. A saver that is replaced takes the blobs it had not yet written with it,
// so every kind it had been sent is marked again (except the one being sent right now).
bool saver_t::restart(saver_kind_t sending) {
  TRACE_ENTER();
  bool replacing = pipe.started_before();
  if (!pipe.reset()) return false;
  if (replacing) {
    for (uint32_t k = 0; k < saver_kind_count; ++k)
      if (k != sending && sent_[k] != 0) flag(static_cast<saver_kind_t>(k)).store(true);
    restarted_ = true;
  }
  return true;
}

void saver_t::save() {
  TRACE_ENTER();
  for (int round = 0; round < max_rounds; ++round) {
    {
      lock_t l(&lock);
      restarted_ = false;
    }
    on_save_playlist();
    on_save_pin();
    on_save_everything();
    on_save_viewer_cm();
    on_save_viewer_bm();
    lock_t l(&lock);
    if (!restarted_) return;  // a replaced saver lost kinds this round had already passed: once more
  }
}

void saver_t::send_kind(saver_kind_t kind) {
  TRACE_ENTER();
  source_entry_t source;
  {
    lock_t l(&lock);
    source = sources_[kind];
  }
  if (!source.build || off_[kind].load()) return;
  // The mark is taken before the blob is built: a mark made from here on belongs to a later blob.
  if (!flag(kind).exchange(false)) return;
  std::vector<uint8_t> blob;
  uint64_t generation;
  if (kind == saver_playlist) {
    blob.reserve(playlist_reserve);
    blob.push_back(playlist_blob_version);
  }
  {
    lock_t data(source.lock);
    generation = ++built_[kind];
    int saved_wid = g_wid;
    if (kind == saver_playlist) g_wid = MAX_WINDOW;  // the tree is serialised for all windows
    source.build(blob);
    g_wid = saved_wid;
  }
  if (!deliver(kind, generation, blob)) flag(kind).store(true);
}

bool saver_t::deliver(saver_kind_t kind, uint64_t generation, const std::vector<uint8_t>& blob) {
  TRACE_ENTER();
  lock_t l(&lock);
  if (generation < sent_[kind]) return true;  // a newer blob of this kind has gone out already
  for (int attempt = 0; attempt < max_attempts; ++attempt) {
    // A saver that cannot be started ends this send; the kind stays dirty for the next round.
    if (!pipe.connected() && !restart(kind)) return false;
    if (pipe.exchange(kind, blob.data(), static_cast<uint32_t>(blob.size()))) {
      sent_[kind] = generation;
      return true;
    }
  }
  return false;
}

void saver_t::terminate() {
  TRACE_ENTER();
  save();
  running = false;
  ::SetEvent(wake.get());
}

void saver_t::end_session(DWORD wait_ms) {
  TRACE_ENTER();
  {
    lock_t l(&lock);
    // At idle priority the saver would wait behind everything a session's end keeps busy.
    if (pipe.connected()) ::SetPriorityClass(pipe.process(), NORMAL_PRIORITY_CLASS);
  }
  save();
  lock_t l(&lock);
  pipe.let_go(wait_ms);
}

unsigned __stdcall saver_t::thread_proc(void* self) { return static_cast<saver_t*>(self)->thread_main(); }

unsigned saver_t::thread_main() {
  TRACE_ENTER();
  {
    lock_t l(&lock);
    if (!pipe.connected()) restart(static_cast<saver_kind_t>(saver_kind_count));
  }
  while (running) {
    save();
    ::WaitForSingleObject(wake.get(), options_.period_ms);
  }
  return 0;
}

}  // namespace g_t
