// Reading a state or settings file under the start-up rule, moving refused files aside and noting
// unreadable ones for the user. Any thread.
#include "core/base/state_file.h"

#include <mutex>

namespace g_t {

namespace {

// Far more ".bad" files than a user keeps; past it the file counts as unreadable.
constexpr int max_bad_names = 1000;

struct unread_list_t {
  std::mutex lock;
  std::vector<std::wstring> files;
  bool taken = false;
};

unread_list_t& unread_list() {
  static unread_list_t* list = new unread_list_t;  // never destroyed: noted from any thread until exit
  return *list;
}

}  // namespace

bool is_missing_error(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

state_file_t::state_file_t(std::wstring path, uint64_t cap, DWORD share) : path_(std::move(path)) {
  file_handle_t f(::CreateFileW(path_.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) {
    got_ = is_missing_error(::GetLastError()) ? got_t::missing : got_t::unreadable;
    return;
  }
  got_ = got_t::unreadable;
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(f.get(), &size)) return;
  if (static_cast<uint64_t>(size.QuadPart) > cap) {
    got_ = got_t::too_large;
    return;
  }
  bytes_.resize(static_cast<size_t>(size.QuadPart));
  DWORD done = 0;
  if (!bytes_.empty() &&
      (!::ReadFile(f.get(), bytes_.data(), static_cast<DWORD>(bytes_.size()), &done, nullptr) || done != bytes_.size())) {
    bytes_.clear();
    return;
  }
  got_ = got_t::read;
}

bool may_write_over(const std::wstring& path, file_handle_t* hold) {
  file_handle_t f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr));
  if (!f) {
    if (is_missing_error(::GetLastError())) return true;
    note_unread_state_file(path);
    return false;
  }
  if (hold) *hold = std::move(f);
  return true;
}

bool state_file_t::settle(bool whole) const {
  switch (got_) {
    case got_t::missing:
      return true;
    case got_t::read:
      if (whole) return true;
      [[fallthrough]];
    case got_t::too_large:
      if (move_state_file_aside(path_)) return true;
      break;
    case got_t::unreadable:
      break;
  }
  note_unread_state_file(path_);
  return false;
}

bool move_state_file_aside(const std::wstring& path) {
  for (int n = 0; n < max_bad_names; ++n) {
    std::wstring bad = path + L".bad";
    if (n > 0) bad += L"." + std::to_wstring(n);
    if (::MoveFileExW(path.c_str(), bad.c_str(), 0)) return true;
    DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

void note_unread_state_file(const std::wstring& path) {
  unread_list_t& list = unread_list();
  std::lock_guard<std::mutex> l(list.lock);
  if (!list.taken) list.files.push_back(path);
}

std::vector<std::wstring> take_unread_state_files() {
  unread_list_t& list = unread_list();
  std::lock_guard<std::mutex> l(list.lock);
  list.taken = true;
  std::vector<std::wstring> out;
  out.swap(list.files);
  return out;
}

}  // namespace g_t
