// A plug-in host pool of a test's own over a sandbox that holds the real host with the stand-in
// plug-ins, or the hostile host under the host's file name. The test holds the main program's mutex,
// so that the hosts' liveness probe lets them run. Test threads.
#pragma once
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "core/clients/sandbox.h"
#include "tests/helpers/plugin_host_support.h"

namespace g_t::test {

// The settings every pool of the test program reads.
extern int g_pool_timeout_s;
extern std::vector<std::wstring> g_pool_priority;

enum class host_kind_t { real, hostile };

class pool_run_t {
 public:
  // `control`: the hostile host's directives, one per line.
  pool_run_t(const char* label, host_kind_t kind, const std::string& control = "");
  ~pool_run_t();  // ends the pool and its hosts before the sandbox goes

  // Builds the pool; options may be changed before.
  g_t::sandbox_t& start();
  g_t::sandbox_t& pool() { return *pool_; }

  host_run_t files;  // the sandbox, its plug-ins and files
  g_t::sandbox_t::options_t options;

  // Lines "<process id> <text>" the hostile hosts logged.
  struct entry_t {
    DWORD pid;
    std::string text;
  };
  std::vector<entry_t> log() const;
  // The hostile hosts that got a request with this code (or logged this text).
  std::set<DWORD> hosts_with(const std::string& text) const;
  size_t count_of_entries(const std::string& text) const;

 private:
  handle_t app_mutex_;
  std::unique_ptr<g_t::sandbox_t> pool_;
};

// A host taken from a pool on the calling thread and given back at scope end.
struct held_host_t {
  held_host_t(g_t::sandbox_t& pool, bool own) : pool(pool), host(pool.get_process(own)) {}
  ~held_host_t() {
    if (host) pool.release_process(host);
  }
  held_host_t(const held_host_t&) = delete;
  held_host_t& operator=(const held_host_t&) = delete;
  g_t::sandbox_t& pool;
  g_t::sandbox_t::process_t* host;
};

// Whether a process has ended (by id; a process that cannot be opened any more has).
bool process_ended(DWORD pid, DWORD wait_ms = 10000);

}  // namespace g_t::test
