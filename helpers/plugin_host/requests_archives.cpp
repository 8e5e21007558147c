// Archive requests: member listing, extraction to memory and extraction to a temporary file, each
// trying the accepting archive adapters in priority order. Request thread.
#include <shlwapi.h>

#include "core/base/defer_list.h"
#include "core/base/handles.h"
#include "helpers/plugin_host/member_temp_file.h"
#include "helpers/plugin_host/request_server.h"

namespace g_t {
namespace {

constexpr size_t archive_header_size = 4000;
constexpr int max_plugin_name = 2048;

file_handle_t open_archive(const std::string& path) {
  return file_handle_t(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
}

// The archive's first bytes (up to 4000, the rest zeros) for the adapters' IsSupported; false when
// the file cannot be opened or read.
bool read_archive_header(const std::string& path, std::vector<uint8_t>& header) {
  header.assign(archive_header_size, 0);
  file_handle_t file = open_archive(path);
  if (!file) return false;
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(file.get(), &size)) return false;
  DWORD want = size.QuadPart < LONGLONG(archive_header_size) ? static_cast<DWORD>(size.QuadPart) : DWORD(archive_header_size);
  DWORD got = 0;
  return ::ReadFile(file.get(), header.data(), want, &got, nullptr) && got == want;
}

// A member block an adapter handed over, locked for reading; freed with the object.
struct member_block_t {
  HLOCAL handle = nullptr;
  const void* bytes = nullptr;
  SIZE_T size = 0;
  ~member_block_t() {
    if (bytes) ::LocalUnlock(handle);
    if (handle) ::LocalFree(handle);
  }
  // Locks a block the adapter filled; false for none, an empty one or one that cannot be locked.
  bool take() {
    if (!handle) return false;
    size = ::LocalSize(handle);
    if (size == 0 || size > 0x7FFFFFFF) return false;
    bytes = ::LocalLock(handle);
    return bytes != nullptr;
  }
};

bool extract(susie_t& adapter, const std::string& path, int32_t position, member_block_t& member) {
  return adapter.GetFile(path.c_str(), position, reinterpret_cast<char*>(&member.handle),
                         susie_input_file | susie_output_memory, nullptr, 0) == 0 &&
         member.take();
}

bool send_member(susie_t& adapter, const std::string& path, int32_t position, host_pipe_t& pipe) {
  member_block_t member;
  if (!extract(adapter, path, position, member)) return false;
  pipe.write_i32(static_cast<int32_t>(member.size));
  pipe.write(member.bytes, member.size);
  return true;
}

// The count of whole member records before the end record, within the block's size; -1 when the
// block holds no end record.
int64_t count_members(const uint8_t* records, SIZE_T size) {
  for (SIZE_T at = 0, k = 0; at < size; at += sizeof(susie_file_info_t), ++k) {
    if (records[at] == 0) return static_cast<int64_t>(k);
    if (at + sizeof(susie_file_info_t) > size) break;
  }
  return -1;
}

}  // namespace

void serve_get_archive_info(host_t& host) {
  host.owner_window = host.pipe.read_window();
  std::string path = host.pipe.read_ansi();
  std::vector<uint8_t> header;
  if (read_archive_header(path, header)) {
    for (susie_t* adapter = nullptr;
         (adapter = find_archive_plugin(host.list, path.c_str(), reinterpret_cast<uintptr_t>(header.data()), adapter));) {
      member_block_t list;
      if (adapter->GetArchiveInfo(path.c_str(), 0, susie_input_file, &list.handle) != 0 || !list.take()) continue;
      int64_t k = count_members(static_cast<const uint8_t*>(list.bytes), list.size);
      if (k < 0) continue;
      // The member records and the first byte of the end record.
      int32_t n = static_cast<int32_t>(k * int64_t(sizeof(susie_file_info_t)) + 1);
      std::string name = plugin_info_text(*adapter, 1);
      host.pipe.write_i32(n);
      host.pipe.write(list.bytes, static_cast<size_t>(n));
      host.pipe.write_i32(static_cast<int32_t>(name.size() + 1));
      host.pipe.write(name.c_str(), name.size() + 1);
      return;
    }
  }
  host.pipe.write_i32(-1);
}

void serve_get_file(host_t& host) {
  host.owner_window = host.pipe.read_window();
  std::string path = host.pipe.read_ansi();
  int32_t position = host.pipe.read_i32();
  bool too_long = false;
  // A longer name than a plug-in name can be names no adapter: the search below still runs.
  std::string wanted = host.pipe.read_ansi(max_plugin_name, &too_long);
  if (!too_long) {
    for (auto& adapter : host.list.adapters) {
      if (adapter->is_image() || ::lstrcmpiA(plugin_info_text(*adapter, 1).c_str(), wanted.c_str()) != 0) continue;
      if (send_member(*adapter, path, position, host.pipe)) return;
      break;
    }
  }
  std::vector<uint8_t> header;
  if (read_archive_header(path, header)) {
    for (susie_t* adapter = nullptr;
         (adapter = find_archive_plugin(host.list, path.c_str(), reinterpret_cast<uintptr_t>(header.data()), adapter));)
      if (send_member(*adapter, path, position, host.pipe)) return;
  }
  host.pipe.write_i32(-1);
}

void serve_get_file_file(host_t& host) {
  host.owner_window = host.pipe.read_window();
  std::string path = host.pipe.read_ansi();
  int32_t position = host.pipe.read_i32();
  std::string member_name = host.pipe.read_ansi();
  file_handle_t archive = open_archive(path);
  if (archive) {
    // This request offers the adapters the open file, not a header buffer.
    for (susie_t* adapter = nullptr;
         (adapter = find_archive_plugin(host.list, path.c_str(), reinterpret_cast<uintptr_t>(archive.get()), adapter,
                                           archive.get()));) {
      member_block_t member;
      if (!extract(*adapter, path, position, member)) continue;
      std::string temp_path;
      if (!write_member_file(::PathFindFileNameA(member_name.c_str()), member.bytes, member.size, temp_path)) break;
      host.pipe.write_i32(static_cast<int32_t>(temp_path.size() + 1));
      host.pipe.write(temp_path.c_str(), temp_path.size() + 1);
      return;
    }
  }
  host.pipe.write_i32(0);
}

}  // namespace g_t
