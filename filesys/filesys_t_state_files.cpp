// Reading the playlist tree ("playlist.bin") and the saved searches ("ev_items.bin") at construction.
// A file that is there but cannot be used is moved aside as "<name>.bad" before anything replaces it,
// so the next save never overwrites the user's data. UI thread.
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/pl_item_t.h"

namespace g_t {

namespace {

// Larger state files are damaged: nothing the program writes comes near.
constexpr LONGLONG max_state_file = 1 << 30;

enum class read_t { missing, read, unreadable };

// The whole file, or why not.
read_t read_whole(const std::wstring& file, DWORD share, std::vector<uint8_t>& bytes) {
  file_handle_t f(::CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return read_t::missing;
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > max_state_file) return read_t::unreadable;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  if (!filesys_t::read_exact(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()))) return read_t::unreadable;
  return read_t::read;
}

void move_aside(const std::wstring& file) {
  std::wstring bad = file + L".bad";
  ::MoveFileExW(file.c_str(), bad.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

pl_item_t* filesys_t::read_playlist(const uint8_t* bytes, size_t size) {
  if (size < 1 || bytes[0] < 1 || bytes[0] > 3) return nullptr;
  auto* root = new pl_item_t(true);
  byte_reader_t in(bytes + 1, size - 1);
  std::wstring scratch;
  if (!root->deserialize(in, scratch, bytes[0])) {
    root->release();
    return nullptr;
  }
  root->saved_current_name = root->current_name;
  root->saved_current_pos = root->current_pos;
  return root;
}

bool filesys_t::read_ev_items(const uint8_t* bytes, size_t size, std::vector<std::wstring>& out) {
  byte_reader_t in(bytes, size);
  uint32_t version = 0, count = 0;
  if (!in.read_value(version) || version != 1 || !in.read_value(count)) return false;
  if (count > in.remaining() / sizeof(uint32_t)) return false;
  std::vector<std::wstring> queries(count);
  for (std::wstring& query : queries)
    if (!in.read_sized_text(query)) return false;
  out = std::move(queries);
  return true;
}

void filesys_t::read_playlist_file(const std::wstring& file) {
  std::vector<uint8_t> bytes;
  read_t got = read_whole(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, bytes);
  if (got == read_t::missing) return;
  pl_item_t* root = got == read_t::read ? read_playlist(bytes.data(), bytes.size()) : nullptr;
  if (!root) {
    move_aside(file);
    return;
  }
  lock_t l(cs);
  pl_root = root;
}

void filesys_t::read_ev_items_file(const std::wstring& file) {
  std::vector<uint8_t> bytes;
  std::vector<std::wstring> queries;
  read_t got = read_whole(file, FILE_SHARE_READ, bytes);
  if (got == read_t::missing) {
    queries.push_back(L"velkin_player");
  } else if (got == read_t::unreadable || !read_ev_items(bytes.data(), bytes.size(), queries)) {
    queries.clear();
    move_aside(file);
  }
  lock_t l(cs);
  ev_items = std::move(queries);
}

}  // namespace g_t
