// Reading the playlist tree ("playlist.bin") and the saved searches ("ev_items.bin") at construction,
// under the state files' rule (core/base/state_file.h): a refused file is moved aside before
// anything replaces it, an unreadable one keeps its store from being saved. UI thread.
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/base/state_file.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// Larger state files are damaged: nothing the program writes comes near.
constexpr uint64_t max_state_file = 1 << 30;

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
  state_file_t f(file, max_state_file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  bool is_read = f.got() == state_file_t::got_t::read;
  pl_item_t* root = is_read ? read_playlist(f.bytes().data(), f.bytes().size()) : nullptr;
  playlist_savable = f.settle(root != nullptr);
  if (!root) return;
  lock_t l(cs);
  pl_root = root;
}

void filesys_t::read_ev_items_file(const std::wstring& file) {
  state_file_t f(file, max_state_file, FILE_SHARE_READ);
  std::vector<std::wstring> queries;
  bool whole = f.got() == state_file_t::got_t::read && read_ev_items(f.bytes().data(), f.bytes().size(), queries);
  if (f.got() == state_file_t::got_t::missing) queries.push_back(L"velkin_player");
  ev_items_savable = f.settle(whole);
  lock_t l(cs);
  ev_items = std::move(queries);
}

}  // namespace g_t
