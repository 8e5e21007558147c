// Extension lists published whole and tested without a lock. Any thread.
#include "filesys/ext_list.h"

#include <windows.h>
#include <shlwapi.h>

namespace g_t {

ext_list_t::ext_list_t() : list_(std::make_shared<const list_t>()) {}

void ext_list_t::set(list_t exts) { list_.store(std::make_shared<const list_t>(std::move(exts))); }

bool ext_list_t::has_ext_of(const wchar_t* name) const {
  const wchar_t* ext = ::PathFindExtensionW(name ? name : L"");
  if (!*ext) return false;
  std::shared_ptr<const list_t> list = list_.load();
  for (const std::wstring& entry : *list)
    if (_wcsicmp(entry.c_str(), ext) == 0) return true;
  return false;
}

}  // namespace g_t
