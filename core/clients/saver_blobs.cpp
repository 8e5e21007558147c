// State blob encoding for the saver link.
#include "core/clients/saver_blobs.h"

namespace g_t {

// Adds one path list, or one cursor-memory entry, to the end of the caller's buffer; a list writes
// its own version and count, even when empty, while an entry writes neither, so its caller must.
void append_path_list_blob(std::vector<uint8_t>& out, const std::vector<std::wstring>& paths) {
  append_u32(out, path_list_blob_version);
  append_u32(out, static_cast<uint32_t>(paths.size()));
  for (const std::wstring& path : paths) append_sized_text(out, path.c_str(), path.size());
}

void append_cursor_memory_entry(std::vector<uint8_t>& out, const std::wstring& text0, const std::wstring& text1,
                                const std::wstring& text2, bool flag) {
  append_text(out, text0);
  append_text(out, text1);
  append_text(out, text2);
  append_u32(out, flag ? 1 : 0);
}

}  // namespace g_t
