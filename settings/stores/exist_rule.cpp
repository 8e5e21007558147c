// The existence rule of the managers' check. Any thread (the check's worker runs it).
#include "settings/stores/exist_rule.h"

#include <windows.h>

#include <shlwapi.h>

#include "filesys/filesys_t.h"

namespace g_t {

bool entry_exists(const std::wstring& text) {
  if (text.empty() || text.find(L'\\') == std::wstring::npos) return true;
  if (::PathIsUNCW(text.c_str())) return true;
  if (::PathFileExistsW(text.c_str())) return true;
  std::wstring ancestor = text;
  for (;;) {
    ancestor = filesys_t::get_parent_path(ancestor.c_str());
    if (ancestor.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(ancestor.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
}

}  // namespace g_t
