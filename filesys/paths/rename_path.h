// A stored path after a folder or item was renamed: what the file list, the folder trees' pins and
// anything else that keeps paths ask when the shell reports a rename. The calling thread; it may wait
// for pool threads while it makes the new path.
#pragma once
#include "filesys/paths/path_t.h"

namespace g_t {

// -1 when `stored` lies neither at nor below the item whose file-system path was `old_text`; otherwise
// the depth of the renamed item in `stored`'s chain of folders (0: its root, components - 1: `stored`
// itself), and `out` holds the stored path as it reads after the rename to `new_text`. A path that
// cannot be made counts as untouched (-1).
int rename_path_filesystem(path_t* out, path_t* stored, const wchar_t* old_text, const wchar_t* new_text);

}  // namespace g_t
