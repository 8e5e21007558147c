// Pools of a test's own over a sandbox with the real or the hostile plug-in host.
#include "tests/core/clients/sandbox_client_support.h"

#include <sstream>

#include "core/base/app_name.h"
#include "core/base/text_utils.h"

namespace g_t::test {

// Both outlive any single pool, so a test that changes one has to put it back for the tests after
// it.
int g_pool_timeout_s = 60;
std::vector<std::wstring> g_pool_priority;

namespace {

// Handed to the pool as a function and run at each call, so it returns the globals' values of that
// moment.
g_t::sandbox_t::host_settings_t test_settings() {
  g_t::sandbox_t::host_settings_t s;
  s.timeout_s = g_pool_timeout_s;
  s.priority = g_pool_priority;
  return s;
}

}  // namespace

// Prepares files and options but starts nothing, which leaves the test free to change options
// before start().
pool_run_t::pool_run_t(const char* label, host_kind_t kind, const std::string& control) : files(label) {
  const sandbox_t& box = files.box;
  // Taken before any host can start, since a host that finds no main program would not keep
  // running.
  app_mutex_.reset(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box.app_name() + L"_mutex").c_str()));
  options.pipe_name = L"\\\\.\\pipe\\" + box.app_name() + L"_sandbox";
  options.host_path = box.dir() + L"velkin_player_susie_host.exe";
  options.member_folder = g_t::wide_to_ansi(box.temp_dir().c_str());
  options.settings = test_settings;
  // Results come from malloc, so tests release them with std::free.
  options.allocate = std::malloc;
  options.connect_timeout_ms = 20000;
  if (kind == host_kind_t::real) {
    box.install(L"velkin_player_susie_host.exe");
  } else {
    ::CopyFileW((without_long_prefix(get_module_dir()) + L"hostile_host.exe").c_str(), options.host_path.c_str(), FALSE);
    write_file_bytes(box.dir() + L"hostile_host_control.txt", control);
  }
}

pool_run_t::~pool_run_t() { pool_.reset(); }

// Meant for one call per run: a second would build the new pool beside the old one under the same
// pipe name, then leave earlier references dangling.
g_t::sandbox_t& pool_run_t::start() {
  pool_ = std::make_unique<g_t::sandbox_t>(options);
  return *pool_;
}

// Reads the file afresh at each call. "1234 ping" becomes {1234, "ping"}; lines without a space
// are skipped.
std::vector<pool_run_t::entry_t> pool_run_t::log() const {
  std::vector<entry_t> entries;
  std::istringstream in(read_file_bytes(files.box.dir() + L"hostile_host.log"));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    entries.push_back({static_cast<DWORD>(std::stoul(line.substr(0, space))), line.substr(space + 1)});
  }
  return entries;
}

// A host that logged the text twice appears once here, but adds two to count_of_entries.
std::set<DWORD> pool_run_t::hosts_with(const std::string& text) const {
  std::set<DWORD> pids;
  for (const entry_t& e : log())
    if (e.text == text) pids.insert(e.pid);
  return pids;
}

size_t pool_run_t::count_of_entries(const std::string& text) const {
  size_t n = 0;
  for (const entry_t& e : log()) n += e.text == text;
  return n;
}

bool process_ended(DWORD pid, DWORD wait_ms) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return true;
  bool ended = ::WaitForSingleObject(h, wait_ms) == WAIT_OBJECT_0;
  ::CloseHandle(h);
  return ended;
}

}  // namespace g_t::test
