// Archives for the file system's tests: archives of the stand-in archive plug-ins built from a table,
// and the process's file system served by a plug-in host pool of the test's own (the real host with
// the stand-in plug-ins, or the hostile stand-in host), with their extensions ".tarc" and ".t7z" as
// its archive extensions. Members listed with the method "7zip_s" are extracted by a window's own
// host, which keeps only the 7-Zip plug-in: they belong in ".t7z" archives. Test thread.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "filesys/filesys_t.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/filesys/playlist_support.h"

namespace g_t::test {

// Members of a tiny archive: name ("folder/file", "|method" at the end to set the method) and bytes.
using members_t = std::vector<std::pair<std::string, std::string>>;
// An archive of the stand-in archive plug-in ("TARC", ".tarc") or of its 7-Zip twin ("T7Z!", ".t7z").
std::string tiny_archive(const members_t& members, const char* magic = "TARC");

class archive_run_t {
 public:
  explicit archive_run_t(const char* label, host_kind_t kind = host_kind_t::real, const std::string& control = "");
  ~archive_run_t();  // the file system back on the program's own pool, without archive extensions
  archive_run_t(const archive_run_t&) = delete;
  archive_run_t& operator=(const archive_run_t&) = delete;

  // A file of the given bytes in the sandbox; its full path.
  std::wstring file(const std::wstring& name, const std::string& bytes) const;
  // What the stand-in plug-ins were asked so far.
  std::string plugin_log() const;
  // The host processes of the pool now.
  std::vector<DWORD> host_ids();

  test_tree_t tree;
  filesys_t* fs = tree.fs;
  pool_run_t run;
  std::wstring dir;  // the sandbox's folder with a trailing backslash
};

}  // namespace g_t::test
