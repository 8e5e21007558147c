// State blob encoding for the saver link.
#include "core/clients/saver_blobs.h"

namespace g_t {

namespace {
void append_utf16_with_nul(std::vector<uint8_t>& out, const std::wstring& text) {
  static_assert(sizeof(wchar_t) == 2, "texts are UTF-16");
  const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
  out.insert(out.end(), p, p + 2 * (text.size() + 1));
}
}  // namespace

void append_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void append_path_list_blob(std::vector<uint8_t>& out, const std::vector<std::wstring>& paths) {
  append_u32(out, path_list_blob_version);
  append_u32(out, static_cast<uint32_t>(paths.size()));
  for (const std::wstring& path : paths) {
    append_u32(out, static_cast<uint32_t>(2 * (path.size() + 1)));
    append_utf16_with_nul(out, path);
  }
}

void append_counted_text(std::vector<uint8_t>& out, const std::wstring& text) {
  append_u32(out, static_cast<uint32_t>(text.size()));
  append_utf16_with_nul(out, text);
}

void append_cursor_memory_entry(std::vector<uint8_t>& out, const std::wstring& text0, const std::wstring& text1,
                                const std::wstring& text2, bool flag) {
  append_counted_text(out, text0);
  append_counted_text(out, text1);
  append_counted_text(out, text2);
  append_u32(out, flag ? 1 : 0);
}

}  // namespace g_t
