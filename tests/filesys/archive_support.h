// Archives for the file system's tests: archives of the stand-in archive plug-in built from a table,
// and the process's file system served by a plug-in host pool of the test's own (the real host with
// the stand-in plug-in, or the hostile stand-in host), with ".tarc" as its archive extension. Test
// thread.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "filesys/filesys_t.h"
#include "tests/core/sandbox_client_support.h"
#include "tests/filesys/playlist_support.h"

namespace g_t::test {

// Members of a tiny archive: name ("folder/file", "|method" at the end to set the method) and bytes.
using members_t = std::vector<std::pair<std::string, std::string>>;
std::string tiny_archive(const members_t& members);

class archive_run_t {
 public:
  explicit archive_run_t(const char* label, host_kind_t kind = host_kind_t::real, const std::string& control = "");
  ~archive_run_t();  // the file system back on the program's own pool, without archive extensions
  archive_run_t(const archive_run_t&) = delete;
  archive_run_t& operator=(const archive_run_t&) = delete;

  // A file of the given bytes in the sandbox; its full path.
  std::wstring file(const std::wstring& name, const std::string& bytes) const;
  // What the stand-in plug-in was asked so far.
  std::string plugin_log() const;
  // The host processes of the pool now.
  std::vector<DWORD> host_ids();

  test_tree_t tree;
  filesys_t* fs = tree.fs;
  pool_run_t run;
  std::wstring dir;  // the sandbox's folder with a trailing backslash
};

}  // namespace g_t::test
