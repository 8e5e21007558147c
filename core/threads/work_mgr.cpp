// Work sequences under the program-wide lock: the UI thread raises them, loader threads read them.
#include "core/threads/work_mgr.h"

#include "core/base/cs.h"
#include "core/base/thread_record.h"

namespace g_t {

work_mgr_t& work_mgr_t::inst() {
  static work_mgr_t mgr;
  return mgr;
}

work_mgr_t::work_mgr_t() : lock(cs_t::inst()) {}

int work_mgr_t::make_work_id() {
  lock_t guard(lock);
  ++last_id;
  if (static_cast<size_t>(last_id) >= seqs.size()) seqs.resize(last_id + 1, 0);
  seqs[last_id] = 0;
  return last_id;
}

int work_mgr_t::get_seq(int work_id) {
  lock_t guard(lock);
  if (work_id <= 0 || static_cast<size_t>(work_id) >= seqs.size()) return 0;
  return seqs[work_id];
}

void work_mgr_t::inc_seq(int work_id) {
  lock_t guard(lock);
  if (work_id <= 0 || static_cast<size_t>(work_id) >= seqs.size()) return;
  ++seqs[work_id];
}

bool work_mgr_t::is_stale() {
  thread_record_t& r = this_thread();
  return get_seq(r.work_id) > r.work_seq;
}

}  // namespace g_t
