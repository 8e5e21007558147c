// The display name of a shell child by the file system's rule: folders by their shown name, other
// items by their parsing name where it is a plain file name. The calling thread's folders.
#include <shlwapi.h>

#include "filesys/filesys_t.h"

namespace g_t {

namespace {

bool name_of(IShellFolder* parent, const ITEMIDLIST* child, SHGDNF flags, wchar_t* name, int size) {
  STRRET ret = {};
  if (FAILED(parent->GetDisplayNameOf(child, flags, &ret))) return false;
  return SUCCEEDED(::StrRetToBufW(&ret, child, name, static_cast<UINT>(size)));
}

// Parsing names of virtual items are GUID paths ("::{...}") or full paths, not names to show.
bool is_plain_parsing_name(const wchar_t* name) {
  if (!name[0] || name[0] == L'\\') return false;
  for (int i = 0; i < 6 && name[i]; ++i)
    if (name[i] == L':') return false;
  return true;
}

}  // namespace

bool filesys_t::get_disp_name_of(IShellFolder* parent, const ITEMIDLIST* child, wchar_t* name, int size,
                                 uint32_t attributes) {
  bool plain_folder = (attributes & SFGAO_FOLDER) && !(attributes & (SFGAO_STREAM | SFGAO_LINK));
  if (!plain_folder) {
    wchar_t parsing[512] = {};
    if (name_of(parent, child, SHGDN_INFOLDER | SHGDN_FORPARSING, parsing, 512) && is_plain_parsing_name(parsing)) {
      lstrcpynW(name, parsing, size);
      return true;
    }
  }
  return name_of(parent, child, SHGDN_INFOLDER, name, size);
}

}  // namespace g_t
