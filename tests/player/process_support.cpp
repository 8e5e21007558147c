// The stand-in's sandbox, options and log for the player client's tests; test thread.
#include "tests/player/process_support.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/base/app_name.h"
#include "core/async/async_errors.h"
#include "core/clients/player_protocol.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"

namespace player_test {

stand_in_box_t::stand_in_box_t(const char* label, const std::string& script, const std::wstring& sub_dir)
    : box(label), program_dir_(box.dir() + (sub_dir.empty() ? L"" : sub_dir + L"\\")) {
  // The sandbox's app_name.ini lies in its main folder, so a program folder below that needs its
  // own copy.
  if (!sub_dir.empty()) {
    ::CreateDirectoryW(program_dir_.c_str(), nullptr);
    ::CopyFileW((box.dir() + L"app_name.ini").c_str(), (program_dir_ + L"app_name.ini").c_str(), FALSE);
  }
  ::CopyFileW((g_t::without_long_prefix(g_t::get_module_dir()) + L"player_stand_in.exe").c_str(),
              (program_dir_ + g_t::player_exe_name).c_str(), FALSE);
  write_script(script);
}

// May be called again on a finished sandbox, as play_through_paused_stand_in does to change the
// replies.
void stand_in_box_t::write_script(const std::string& script) const {
  g_t::test::write_file_bytes(program_dir_ + L"player_script.txt", script);
}

// The pipe name is built from the sandbox's application name, so clients of the same sandbox share
// one name.
process_t::options_t options_for(const g_t::test::sandbox_t& box, const std::wstring& program_dir, int timeout_s) {
  process_t::options_t o;
  o.pipe_name = L"\\\\.\\pipe\\" + box.app_name() + g_t::player_pipe_suffix;
  o.program_dir = program_dir;
  // Captured by value, since the function object is called after this function has returned.
  o.timeout_s = [timeout_s] { return timeout_s; };
  return o;
}

// The sandbox is made on the first call and never deleted, so the options stay usable for the rest
// of the program. Later calls only rewrite the script and set the options again.
void play_through_paused_stand_in(const std::string& more) {
  static stand_in_box_t* box = new stand_in_box_t("paused");
  box->write_script("2 u32:10\n3 u32:600\n4 u32:1\n" + more);
  process_t::set_options(box->options(10));
}

process_t::options_t stand_in_box_t::options(int timeout_s) const { return options_for(box, program_dir_, timeout_s); }

process_ptr_t stand_in_box_t::start(int timeout_s) const { return process_ptr_t(new process_t(options(timeout_s))); }

// Each child has a log file of its own, named by its process id. Line ends are stripped, so the
// lines compare directly with those from line().
std::vector<std::string> stand_in_box_t::log(DWORD pid) const {
  std::vector<std::string> lines;
  std::istringstream in(g_t::test::read_file_bytes(program_dir_ + L"player_log_" + std::to_wstring(pid) + L".txt"));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// strtoul stops at the space after the code, so a line "7 0aff" gives 7.
std::vector<uint32_t> stand_in_box_t::codes(DWORD pid) const {
  std::vector<uint32_t> out;
  for (const std::string& l : log(pid)) out.push_back(static_cast<uint32_t>(std::strtoul(l.c_str(), nullptr, 10)));
  return out;
}

// Finds the children by the logs they left, in the order the folder search returns them, which
// need not be the order of their starts.
std::vector<DWORD> stand_in_box_t::started() const {
  std::vector<DWORD> ids;
  WIN32_FIND_DATAW fd;
  HANDLE find = ::FindFirstFileW((program_dir_ + L"player_log_*.txt").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return ids;
  do {
    // The prefix "player_log_" is 11 characters long and the number ends at the dot:
    // player_log_4321.txt gives 4321.
    ids.push_back(static_cast<DWORD>(std::wcstoul(fd.cFileName + 11, nullptr, 10)));
  } while (::FindNextFileW(find, &fd));
  ::FindClose(find);
  return ids;
}

// Needs a script that leaves the set_path request unanswered. The constructor waits up to 20 s for
// that request to be the last in the log, so that the caller goes on while it holds the pipe.
hanging_request_t::hanging_request_t(process_t* p, const stand_in_box_t& run) {
  thread_ = std::thread([this, p] {
    try {
      p->set_path_async(L"C:\\slow.wav", 0);
      outcome_ = 1;
    } catch (const g_t::failed_t&) {
      outcome_ = 2;
    }
  });
  const DWORD pid = p->process_id();
  g_t::test::wait_until(20000, [&] {
    const std::vector<uint32_t> codes = run.codes(pid);
    return !codes.empty() && codes.back() == g_t::player_cmd_set_path;
  });
}

// Joins the thread, because destroying a std::thread that is still joinable ends the program.
hanging_request_t::~hanging_request_t() { outcome(); }

// Gives 1 if the request returned and 2 if it threw failed_t. The value is read after the join,
// and further calls skip the join.
int hanging_request_t::outcome() {
  if (thread_.joinable()) thread_.join();
  return outcome_;
}

// The calling thread stands in for the main program: it owns the mutex from its creation.
real_player_box_t::real_player_box_t(const char* label, double seconds)
    : box(label),
      wav(box.dir() + L"tone.wav"),
      app_window_(box.app_name()),
      app_mutex_(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box.app_name() + L"_mutex").c_str())) {
  box.make_user_dir();
  box.install(g_t::player_exe_name);
  const std::vector<uint8_t> bytes = playback_test::test_tone_wav(seconds);
  g_t::test::write_file_bytes(wav, std::string(bytes.begin(), bytes.end()));
}

// Writes the code in decimal and the remaining bytes in hex: code 7 followed by bytes 0x0A and
// 0xFF gives "7 0aff". The request must hold at least the 4 bytes of its code.
std::string line(const playback_test::player_request_t& request) {
  static const char digits[] = "0123456789abcdef";
  uint32_t code = 0;
  std::memcpy(&code, request.data.data(), 4);
  std::string out = std::to_string(code);
  if (request.data.size() > 4) out += ' ';
  for (size_t i = 4; i < request.data.size(); ++i) out += {digits[request.data[i] >> 4], digits[request.data[i] & 15]};
  return out;
}

// These rights allow waiting for the end and reading the exit code. If the process cannot be
// opened the handle is null, which ended() takes as ended.
g_t::handle_t open_process(DWORD pid) {
  return g_t::handle_t(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
}

// With ms 0 it only looks at the present state. The exit code is stored only after a successful
// wait, so a null handle or a time-out leaves it untouched.
bool ended(const g_t::handle_t& process, DWORD ms, DWORD* code) {
  if (!process) return true;
  if (::WaitForSingleObject(process.get(), ms) != WAIT_OBJECT_0) return false;
  if (code) ::GetExitCodeProcess(process.get(), code);
  return true;
}

}  // namespace player_test
