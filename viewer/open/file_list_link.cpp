// The registered file-list answer and the path-prefix rule of the viewer's file-list selection. UI thread.
#include "viewer/open/file_list_link.h"

#include <cwchar>

namespace g_t {

std::function<bool(file_list_link_t* out)> file_list_link_t::current;

bool is_path_prefix(const wchar_t* prefix, const wchar_t* text) {
  const size_t n = std::wcslen(prefix);
  if (n == 0) return true;
  if (std::wcslen(text) < n || _wcsnicmp(prefix, text, n) != 0) return false;
  return text[n] == L'\0' || text[n] == L'\\' || prefix[n - 1] == L'\\';
}

int find_file_list_item(const file_list_link_t& list, const wchar_t* page_path) {
  if (!list.item_path) return -1;
  for (int i = 0; i < list.count; ++i) {
    const wchar_t* item = list.item_path(i);
    if (item && is_path_prefix(item, page_path)) return i;
  }
  return -1;
}

}  // namespace g_t
