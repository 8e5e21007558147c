// A stored path after a rename: its file-system path with the renamed part replaced, made anew. The
// calling thread.
#include "filesys/rename_path.h"

#include <cwchar>
#include <string>

#include "filesys/filesys_t.h"

namespace g_t {

int rename_path_filesystem(path_t* out, path_t* stored, const wchar_t* old_text, const wchar_t* new_text) {
  if (!old_text[0] || !new_text[0] || stored->is_pl_item) return -1;
  const std::wstring fs_path = stored->get_fs_path();
  const size_t old_len = std::wcslen(old_text);
  if (fs_path.size() < old_len || _wcsnicmp(fs_path.c_str(), old_text, old_len) != 0) return -1;
  // At the renamed item, or below it behind a backslash: "C:\ab" is not below "C:\a".
  if (fs_path.size() > old_len && fs_path[old_len] != L'\\') return -1;
  const std::wstring renamed = new_text + fs_path.substr(old_len);
  path_t made;
  if (!filesys_t::inst()->make_path(made, renamed.c_str())) return -1;
  *out = std::move(made);
  return 0;
}

}  // namespace g_t
