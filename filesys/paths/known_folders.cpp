// Lookups in the known-folder table and the test for folders whose children may share display names.
// Any thread (the table is written only while the file system is built).
#include "filesys/filesys_t.h"

#include <knownfolders.h>

namespace g_t {

namespace {

// Only the table's first entries are searched: the video and music libraries and the recycle bin
// never match.
constexpr int known_searched = 11;

}  // namespace

int filesys_t::get_known_folder_idx(const GUID& id) const {
  for (int i = 0; i < known_searched; ++i)
    if (::IsEqualGUID(known_folder_ids[i], id)) return i;
  return -1;
}

bool filesys_t::is_same_name_system_folder(path_t* path) {
  if (path->is_filesystem()) return false;
  const GUID* named_apart[] = {&FOLDERID_Pictures, &FOLDERID_PicturesLibrary, &FOLDERID_Documents,
                               &FOLDERID_DocumentsLibrary, &FOLDERID_Videos, &FOLDERID_VideosLibrary,
                               &FOLDERID_NetworkFolder};
  const ITEMIDLIST* own = path->idl.get();
  for (const GUID* id : named_apart) {
    int i = get_known_folder_idx(*id);
    // A folder the shell could not find matches nothing.
    if (i < 0 || !known_folder_idls[i]) continue;
    bool own_empty = !own || !own->mkid.cb;
    bool known_empty = !known_folder_idls[i]->mkid.cb;
    bool equal = own_empty || known_empty ? own_empty && known_empty : ::ILIsEqual(own, known_folder_idls[i]) != FALSE;
    if (equal) return false;
  }
  return true;
}

}  // namespace g_t
