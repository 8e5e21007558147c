// Work ids and their sequence numbers, by which loader threads find their work stale; any thread.
#pragma once
#include <windows.h>

#include <vector>

namespace g_t {

struct work_mgr_t {
  static work_mgr_t& inst();
  work_mgr_t();

  int make_work_id();          // 1, 2, ...; ids are never given back
  int get_seq(int work_id);    // 0 for id 0 and for ids never made
  void inc_seq(int work_id);   // nothing for id 0 and for ids never made

  // Whether the calling thread's work in hand (g_work_id, g_work_seq) is no longer wanted.
  bool is_stale();

  std::vector<int> seqs;  // indexed by work id; entry 0 is never used
  int last_id = 0;
  CRITICAL_SECTION* lock;
};

}  // namespace g_t
