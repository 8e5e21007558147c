// Sends every decode of the program in this test process, the viewer's and the file list's, to the hosts
// of a test's own pool until the object ends; one at a time. Test thread.
#pragma once
#include "filesys/filesys_t.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "viewer/view/viewer_view.h"

namespace g_t::test {

class program_decode_hosts_t {
 public:
  explicit program_decode_hosts_t(pool_run_t& run) : saved_pool_(viewer_view_t::pool) {
    hosts() = &run.start();
    viewer_view_t::pool = [] { return hosts(); };
    filesys_t::inst()->hosts = hosts();
  }
  ~program_decode_hosts_t() {
    filesys_t::inst()->hosts = nullptr;
    viewer_view_t::pool = saved_pool_;
    hosts() = nullptr;
  }
  program_decode_hosts_t(const program_decode_hosts_t&) = delete;
  program_decode_hosts_t& operator=(const program_decode_hosts_t&) = delete;

 private:
  static g_t::sandbox_t*& hosts() {
    static g_t::sandbox_t* current = nullptr;
    return current;
  }
  g_t::sandbox_t* (*saved_pool_)();
};

}  // namespace g_t::test
