// Checks of plug-in host replies. Pure; any thread.
#include "core/clients/sandbox_replies.h"

#include <cstring>

#include "core/base/app_name.h"
#include "core/base/text_utils.h"

namespace g_t::sandbox_reply {

size_t header_bytes(const BITMAPINFOHEADER& h) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > max_info) return 0;
  uint64_t colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
  uint64_t bytes = h.biSize + colours * sizeof(RGBQUAD);
  if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) bytes += 3 * sizeof(DWORD);
  return bytes > max_info ? 0 : static_cast<size_t>(bytes);
}

namespace {

bool pixels_fit(const BITMAPINFOHEADER& h, size_t pixel_size) {
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (h.biWidth <= 0 || h.biHeight == 0) return false;
  uint64_t height = h.biHeight < 0 ? 0 - static_cast<int64_t>(h.biHeight) : h.biHeight;
  uint64_t stride = (static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  return stride * height <= pixel_size;
}

}  // namespace

bool bitmap_fits(const void* info, size_t info_size, size_t pixel_size) {
  if (info_size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, info, sizeof h);
  size_t head = header_bytes(h);
  return head != 0 && head <= info_size && pixels_fit(h, pixel_size);
}

bool packed_bitmap_fits(const void* dib, size_t size) {
  if (size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  size_t head = header_bytes(h);
  return head != 0 && head <= size && pixels_fit(h, size - head);
}

bool has_end_record(const uint8_t* records, size_t size) {
  constexpr size_t record_size = 428;
  for (size_t at = 0; at < size; at += record_size)
    if (records[at] == 0) return true;
  return false;
}

bool split_exts(const wchar_t* text, size_t count, std::vector<std::wstring>& out) {
  std::vector<std::wstring> found;
  for (size_t at = 0; at < count;) {
    if (text[at] == 0) {
      out.insert(out.end(), found.begin(), found.end());
      return true;
    }
    size_t end = at;
    while (end < count && text[end] != 0) ++end;
    if (end == count) return false;  // the last string runs to the end of the block
    found.emplace_back(text + at, end - at);
    at = end + 1;
  }
  if (count != 0) return false;  // no closing empty string inside the block
  return true;
}

const std::string& member_temp_folder() {
  static const std::string folder = [] {
    char path[2048];
    DWORD n = ::GetTempPathA(sizeof path, path);
    // The hosts are installed beside the program and read the same application name.
    return std::string(path, n < sizeof path ? n : 0) + wide_to_ansi(get_app_name()) + "\\";
  }();
  return folder;
}

bool is_member_temp_path(const char* path, const std::string& folder) {
  size_t length = std::strlen(path);
  if (folder.empty() || length <= folder.size() || !ansi_same_name(path, folder.size(), folder.c_str(), folder.size()))
    return false;
  const char* name = path + folder.size();
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  // A plain file name: nothing that leads into another folder or onto a stream of another file.
  // The second byte of a double-byte character may look like a backslash and is no separator.
  for (const char* p = name; *p;) {
    const size_t bytes = ansi_char_bytes(p);
    for (size_t i = 1; i < bytes; ++i)
      if (!p[i]) return false;  // a character cut by the end
    if (bytes == 1 && (*p == '\\' || *p == '/' || *p == ':')) return false;
    p += bytes;
  }
  return true;
}

}  // namespace g_t::sandbox_reply
