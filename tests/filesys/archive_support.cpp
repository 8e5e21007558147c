// Archives of the stand-in plug-in and the file system served by a pool of the test's own. Test thread.
#include "tests/filesys/archive_support.h"

#include "core/base/app_name.h"
#include "core/base/cs.h"

namespace g_t::test {

namespace {

// The length is given because small numbers contain zero bytes: 3 becomes 03 00 00 00.
std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

std::string tiny_archive(const members_t& members, const char* magic) {
  std::string out = magic + u32(static_cast<uint32_t>(members.size()));
  for (const auto& m : members)
    out += u32(static_cast<uint32_t>(m.first.size())) + m.first + u32(static_cast<uint32_t>(m.second.size())) + m.second;
  return out;
}

archive_run_t::archive_run_t(const char* label, host_kind_t kind, const std::string& control)
    : run(label, kind, control), dir(without_long_prefix(run.files.box.dir())) {
  // The plug-ins are put in place before start() hands over the pool.
  if (kind == host_kind_t::real) run.files.install_plugins({L"tiny_archive.spi", L"seven_zip_stand_in.spi"});
  fs->hosts = &run.start();
  fs->susie_archive_exts.set({L".tarc", L".t7z"});
}

archive_run_t::~archive_run_t() {
  // This body runs before the members are destroyed, so the file system lets go of the pool while
  // run still exists.
  fs->susie_archive_exts.set({});
  fs->hosts = nullptr;
}

std::wstring archive_run_t::file(const std::wstring& name, const std::string& bytes) const {
  write_file_bytes(dir + name, bytes);
  return dir + name;
}

std::string archive_run_t::plugin_log() const {
  return run.files.plugin_log(L"tiny_archive.spi") + run.files.plugin_log(L"seven_zip_stand_in.spi");
}

std::vector<DWORD> archive_run_t::host_ids() {
  // Held over both loops, so the two lists belong to one moment. Window slots may be null.
  lock_t l(run.pool().lock);
  std::vector<DWORD> ids;
  for (g_t::sandbox_t::process_t* host : run.pool().processes) ids.push_back(host->process_id());
  for (g_t::sandbox_t::process_t* host : run.pool().window_processes)
    if (host) ids.push_back(host->process_id());
  return ids;
}

}  // namespace g_t::test
