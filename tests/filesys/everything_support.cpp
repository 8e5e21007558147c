// The search tool's stand-in for tests and benchmarks: start, canned answers, and its log read back.
#include "tests/filesys/everything_support.h"

#include <cstring>

#include "core/base/app_name.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

namespace {

// Gives 0 when the four bytes would run past the end, so a short record reads as zeros instead of
// failing.
uint32_t u32_at(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// The log's records: u32 kind, u32 size, the bytes.
template <class F>
void each_record(const std::wstring& log, F take) {
  std::string bytes = read_file_bytes(log);
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint32_t kind = u32_at(bytes, at), size = u32_at(bytes, at + 4);
    if (at + 8 + size > bytes.size()) break;
    take(kind, bytes.substr(at + 8, size));
    at += 8 + size;
  }
}

}  // namespace

uint32_t everything_stand_in_t::query_t::field(size_t offset) const {
  uint32_t v = 0;
  if (offset + 4 <= block.size()) std::memcpy(&v, block.data() + offset, 4);
  return v;
}

std::wstring everything_stand_in_t::query_t::text() const {
  std::wstring out;
  for (size_t at = 20; at + 2 <= block.size(); at += 2) {
    // Two bytes make one character, low byte first. The loop stops at the terminator or at the end
    // of the block.
    wchar_t c = static_cast<wchar_t>(block[at] | block[at + 1] << 8);
    if (!c) break;
    out += c;
  }
  return out;
}

everything_stand_in_t::everything_stand_in_t(const std::wstring& dir)
    : config_(dir + L"everything_answers.txt"), log_(dir + L"everything_log.bin") {
  // The config file has to exist before the process starts, and a log from an earlier run is
  // deleted so that the counts begin at zero.
  configure("");
  ::DeleteFileW(log_.c_str());
  std::wstring exe = get_module_dir() + L"everything_stand_in.exe";
  // If the start fails or no window appears within 20 seconds, window_ stays null; users check
  // window() before they go on.
  if (process_.start(exe, L"\"" + exe + L"\" \"" + config_ + L"\" \"" + log_ + L"\""))
    window_ = wait_for_window(L"EVERYTHING_TASKBAR_NOTIFICATION", nullptr, 20000, process_.id());
}

everything_stand_in_t::~everything_stand_in_t() {
  if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
  // The process gets five seconds to close by itself before it is killed.
  if (!process_.wait(5000)) process_.kill();
}

void everything_stand_in_t::configure(const std::string& lines) const { write_file_bytes(config_, lines); }

std::vector<everything_stand_in_t::query_t> everything_stand_in_t::queries() const {
  std::vector<query_t> out;
  each_record(log_, [&](uint32_t kind, const std::string& bytes) {
    // A query record starts with eight bytes for dwData and wParam; shorter ones are skipped.
    if (kind != 1 || bytes.size() < 8) return;
    query_t q;
    q.copy_data = u32_at(bytes, 0);
    q.wparam = u32_at(bytes, 4);
    q.block.assign(bytes.begin() + 8, bytes.end());
    out.push_back(q);
  });
  return out;
}

std::vector<everything_stand_in_t::answer_t> everything_stand_in_t::answers() const {
  std::vector<answer_t> out;
  each_record(log_, [&](uint32_t kind, const std::string& bytes) {
    if (kind == 2) out.push_back({u32_at(bytes, 0), u32_at(bytes, 4)});
  });
  return out;
}

}  // namespace g_t::test
