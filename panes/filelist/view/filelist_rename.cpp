// The file list after a shell rename of its shown folder or one of its ancestors: the items are rebased
// onto the new folder in place, without a new listing. UI thread.
#include "filesys/paths/rename_path.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

int filelist_view_t::rename_path_filesystem(path_t* out, path_t* in, const wchar_t* old_path,
                                            const wchar_t* new_path) {
  return g_t::rename_path_filesystem(out, in, old_path, new_path);
}

void filelist_view_t::on_rename_filesystem(const ITEMIDLIST* new_folder_idl, const wchar_t* new_folder_text,
                                           int old_folder_length) {
  const size_t new_length = std::wcslen(new_folder_text);
  for (item_t* item : items) {
    path_t& p = item->path;
    p.everything_parse();
    const bool member = p.is_archive_member();
    // Members carry their archive file's list, which is now the new folder's own.
    idlist_buffer_t list(new_folder_idl);
    if (!member && p.idl.last && p.idl.last->mkid.cb) list.append(p.idl.last, p.idl.last->mkid.cb);
    p.idl = list;
    if (p.container_len) p.container_len = p.container_len - old_folder_length + static_cast<uint32_t>(new_length);
    std::wstring text = new_folder_text;
    if (p.path.size() > static_cast<size_t>(old_folder_length)) text += p.path.c_str() + old_folder_length;
    p.path.assign(text.c_str(), text.size());
    p.fs_path_done = 0;
  }
}

}  // namespace g_t
