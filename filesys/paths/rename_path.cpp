// A stored path after a rename: the chain of its folders made anew, with the renamed level replaced
// by the new item. The calling thread.
#include "filesys/paths/rename_path.h"

#include <cwchar>
#include <string>
#include <vector>

#include "filesys/filesys_t.h"

namespace g_t {

int rename_path_filesystem(path_t* out, path_t* stored, const wchar_t* old_text, const wchar_t* new_text) {
  if (!old_text[0] || !new_text[0] || stored->is_pl_item) return -1;
  filesys_t* fs = filesys_t::inst();
  const std::wstring real = fs->get_real_path(stored);
  const size_t old_len = std::wcslen(old_text);
  if (real.size() < old_len || _wcsnicmp(real.c_str(), old_text, old_len) != 0) return -1;
  // At the renamed item, or below it behind a backslash: "C:\ab" is not below "C:\a".
  if (real.size() > old_len && real[old_len] != L'\\') return -1;
  path_t renamed;
  if (!fs->make_path(renamed, new_text)) return -1;

  // Element 0 is the stored path itself, the last one its root.
  std::vector<path_t> chain;
  for (std::wstring text = stored->path.c_str(); !text.empty(); text = filesys_t::get_parent_path(text.c_str())) {
    chain.emplace_back();
    if (!fs->make_path(chain.back(), text.c_str())) return -1;
  }
  int k = -1;
  for (size_t i = 0; i < chain.size() && k < 0; ++i)
    if (_wcsicmp(chain[i].get_fs_path(), old_text) == 0) k = static_cast<int>(i);
  if (k < 0) return -1;

  const int n = static_cast<int>(chain.size());
  path_t made;
  std::wstring text;
  for (int level = n - 1; level >= 0; --level) {
    path_t& e = level == k ? renamed : chain[level];
    // Archive members carry their archive file's list, which the level above has already given.
    if (!e.is_archive_member() && e.idl.get()) {
      if (!made.idl.get()) {
        made.idl = e.idl;
      } else if (e.idl.last && e.idl.last->mkid.cb) {
        made.idl.append(e.idl.last, e.idl.last->mkid.cb);
      }
    }
    if (!text.empty()) text += L"\\";
    const bool search_hit = stored->kind != 0 && n - 1 - level == 2 && level == k;
    if (search_hit) {
      text += L"<" + std::wstring(renamed.get_fs_path()) + L">";
    } else {
      text += filesys_t::find_last_name(e.path.c_str());
    }
    if (!made.container_len && e.container_len) made.container_len = static_cast<uint32_t>(text.size() + 1);
    if (level == 0) {
      // A renamed search hit stays a search result: the new file-system path alone is a plain item.
      made.kind = search_hit ? stored->kind : e.kind;
      made.reserved = e.reserved;
      made.disp_name = e.disp_name;
      made.attributes = e.attributes;
    }
  }
  made.path.assign(text.c_str(), text.size());
  *out = std::move(made);
  return n - k - 1;
}

}  // namespace g_t
