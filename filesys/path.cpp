// Item paths from path texts through the shell's parser.
#include "filesys/path.h"

#include "core/base/idlist.h"

namespace g_t {

path_t::path_t(const path_t& o) : path(o.path), idl(clone_idlist(o.idl)) {}

path_t& path_t::operator=(const path_t& o) {
  // Self-assignment would otherwise free the list about to be cloned.
  if (this != &o) {
    free_idlist(idl);
    path = o.path;
    idl = clone_idlist(o.idl);
  }
  return *this;
}

path_t::~path_t() { free_idlist(idl); }

bool filesys_t::make_path(path_t& out, const wchar_t* text) {
  // A failed parse leaves the same empty state as the desktop, so only the return value tells them
  // apart.
  free_idlist(out.idl);
  out.idl = nullptr;
  out.path.clear();
  if (!text || !*text) return true;
  ITEMIDLIST* parsed = nullptr;
  if (FAILED(::SHParseDisplayName(text, nullptr, &parsed, 0, nullptr)) || !parsed) return false;
  // The shell's own list goes back through CoTaskMemFree, so out keeps a clone for free_idlist.
  out.idl = clone_idlist(parsed);
  ::CoTaskMemFree(parsed);
  out.path = text;
  return true;
}

}  // namespace g_t
