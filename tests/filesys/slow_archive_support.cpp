// Archives of the slow stand-in plug-in and the pool that serves them. Test thread.
#include "tests/filesys/slow_archive_support.h"

#include "core/base/app_name.h"
#include "core/clients/saver_blobs.h"
#include "filesys/filesys_t.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

// The plug-in is put in place before the pool starts. The shared filesys_t then borrows the pool
// and takes .slow files for archives, so only one such run can be active at a time.
slow_archive_run_t::slow_archive_run_t(const char* label) : run(label, host_kind_t::real) {
  run.files.install_plugins({L"slow_archive.spi"});
  filesys_t* fs = filesys_t::inst();
  fs->hosts = &run.start();
  fs->susie_archive_exts.set({L".slow"});
}

// The body runs before the member run is destroyed, so filesys_t drops its pointer while the pool
// still exists.
slow_archive_run_t::~slow_archive_run_t() {
  filesys_t* fs = filesys_t::inst();
  fs->susie_archive_exts.set({});
  fs->hosts = nullptr;
}

std::string slow_archive_run_t::archive(uint32_t ms, const members_t& members) {
  std::string bytes = tiny_archive(members, "SLOW");
  // The delay goes right behind the four letters of the tag as raw bytes, low byte first: 2000 ms
  // is D0 07 00 00.
  bytes.insert(4, reinterpret_cast<const char*>(&ms), 4);
  return bytes;
}

std::wstring stall_pin_and_bookmark(const sandbox_t& box, uint32_t ms) {
  const std::wstring dir = without_long_prefix(box.dir());
  ::CreateDirectoryW((dir + L"plugins").c_str(), nullptr);
  ::CopyFileW((without_long_prefix(get_module_dir()) + L"slow_archive.spi").c_str(),
              (dir + L"plugins\\slow_archive.spi").c_str(), FALSE);
  write_file_bytes(dir + L"pinned.slow", slow_archive_run_t::archive(ms, {{"docs/a.txt", "text"}}));
  write_file_bytes(dir + L"marked.slow", slow_archive_run_t::archive(ms, {{"pics/a.png", "not decoded"}}));
  // Each file gets a list of one path that leads inside an archive: the pin to the folder docs,
  // the bookmark to the picture a.png.
  for (const auto& [file, text] : {std::pair{L"pin.bin", dir + L"pinned.slow\\docs"},
                                   std::pair{L"viewer_bm.bin", dir + L"marked.slow\\pics\\a.png"}}) {
    byte_vector_t bytes;
    append_path_list_blob(bytes, {text});
    write_file_bytes(box.user_dir() + file, std::string(bytes.begin(), bytes.end()));
  }
  // The log lies beside the copied plug-in. Nothing here creates it.
  return dir + L"plugins\\slow_archive.spi.log";
}

std::string slow_archive_run_t::plugin_log() const { return run.files.plugin_log(L"slow_archive.spi"); }

bool slow_archive_run_t::logged(const char* what, const std::wstring& file_name) const {
  // Lines "listing sleeps <ms> ms: <path>" and "listing woke: <path>", the path as the host gave it.
  const std::string log = plugin_log(), tail = "\\" + std::string(file_name.begin(), file_name.end()) + "\r\n";
  for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
    // A last line without its line end may still be in the middle of being written, so it does not
    // count as logged.
    const size_t end = log.find("\r\n", at);
    if (end == std::string::npos) break;
    // Compares the end of the line, line break included. The leading backslash in tail makes the
    // whole name count: "b.slow" does not match a path ending in "\ab.slow". The size check keeps
    // the start of the comparison inside the log.
    if (end + 2 >= tail.size() && _strnicmp(log.c_str() + end + 2 - tail.size(), tail.c_str(), tail.size()) == 0)
      return true;
  }
  return false;
}

}  // namespace g_t::test
