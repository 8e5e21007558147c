// Archive members inside resolved paths. Archive listings come from the plug-in host, which this
// program does not ask yet: a member is kept as its text names it, with no attributes of its own.
// The thread that resolves the path.
#include "filesys/filesys_t.h"

namespace g_t {

bool filesys_t::resolve_archive_member(path_t&) { return true; }

uint32_t filesys_t::get_member_attributes(path_t*) { return 0; }

}  // namespace g_t
