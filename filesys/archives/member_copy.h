// Real files that stand for archive members: the copies extracted into the file cache for drag and
// drop and external commands. UI thread; the cache is searched under the file system's lock, members
// are extracted outside it (the caller must not hold it).
#pragma once
#include <string>

#include "filesys/filesys_t.h"

namespace g_t {

// A real file holding the member: a copy extracted earlier, or one extracted now; empty when the
// member cannot be extracted.
std::wstring extracted_member_copy(filesys_t* fs, path_t* path);

}  // namespace g_t
