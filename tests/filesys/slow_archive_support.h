// Archives of the stand-in plug-in whose listing sleeps, served to the process's file system by a
// plug-in host pool of the test's own (extension ".slow"); the plug-in's log tells when each listing
// starts sleeping and when it ends. Test thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tests/core/clients/sandbox_client_support.h"
#include "tests/filesys/archive_support.h"

namespace g_t::test {

class sandbox_t;

// For the sandbox's installed main program: the stand-in plug-in in its plugins folder, pin.bin naming
// a folder inside "pinned.slow" and viewer_bm.bin a picture inside "marked.slow" (both in the program
// folder, each listing sleeping `ms`). The user folder must exist. Returns the plug-in's log file.
std::wstring stall_pin_and_bookmark(const sandbox_t& box, uint32_t ms);

class slow_archive_run_t {
 public:
  explicit slow_archive_run_t(const char* label);
  ~slow_archive_run_t();  // the file system back on the program's own pool, without archive extensions
  slow_archive_run_t(const slow_archive_run_t&) = delete;
  slow_archive_run_t& operator=(const slow_archive_run_t&) = delete;

  // The bytes of an archive whose every listing sleeps `ms`.
  static std::string archive(uint32_t ms, const members_t& members);
  // Whether the log says the listing of the archive file named `file_name` has started / ended.
  bool sleeps(const std::wstring& file_name) const { return logged("listing sleeps ", file_name); }
  bool woke(const std::wstring& file_name) const { return logged("listing woke: ", file_name); }
  std::string plugin_log() const;

  pool_run_t run;

 private:
  bool logged(const char* what, const std::wstring& file_name) const;
};

}  // namespace g_t::test
