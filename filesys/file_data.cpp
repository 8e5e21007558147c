// Reading an item's whole contents and asking whether its file is still there. Any thread that has
// its shell context.
#include <climits>
#include <cstdlib>

#include "filesys/filesys_t.h"

namespace g_t {

void* filesys_t::get_file_data(path_t* path, int* size) {
  *size = 0;
  // Archive members are read through the plug-in host, which this file system does not reach yet.
  if (path->is_archive_member()) return nullptr;
  std::wstring real = get_real_path(path);
  if (real.empty()) return nullptr;
  file_handle_t file(::CreateFileW(real.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER length = {};
  if (!file || !::GetFileSizeEx(file.get(), &length) || length.QuadPart > INT_MAX) return nullptr;
  DWORD count = static_cast<DWORD>(length.QuadPart);
  void* block = std::malloc(count ? count : 1);
  if (!block) return nullptr;
  if (!read_exact(file.get(), block, count)) {
    std::free(block);
    return nullptr;
  }
  *size = static_cast<int>(count);
  return block;
}

bool filesys_t::is_missing(path_t* path) {
  if (path->is_archive_member()) return false;
  std::wstring real = get_real_path(path);
  return !real.empty() && ::GetFileAttributesW(real.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace g_t
