// Which paths the player leaves alone: the setting `player_ignore_exts`. Any thread.
#include <shlwapi.h>

#include "core/settings/config_params.h"
#include "player/pane/player_window.h"

namespace g_t {

// The extension is taken with its dot, so the entries need theirs too: for "a.JPG", the list
// ".txt;.jpg" is cut at 0-4 and 5-9, and ".jpg" matches whatever the case. A name without an
// extension never matches.
bool player_view_t::is_ignored_name(const wchar_t* name, const std::wstring& ignore_exts) {
  const wchar_t* ext = ::PathFindExtensionW(name);
  if (!*ext) return false;
  size_t start = 0;
  while (start <= ignore_exts.size()) {
    size_t end = ignore_exts.find(L';', start);
    if (end == std::wstring::npos) end = ignore_exts.size();
    std::wstring entry = ignore_exts.substr(start, end - start);
    if (!entry.empty() && ::lstrcmpiW(entry.c_str(), ext) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool player_view_t::is_ignore_path(path_t* path) {
  if (path->is_folder()) return false;
  // Copied out under the settings lock, so the matching runs without holding it.
  std::wstring exts = config_params_t::inst()->with_lock([](const config_params_t& c) { return c.player_ignore_exts; });
  return is_ignored_name(path->disp_name.c_str(), exts);
}

}  // namespace g_t
