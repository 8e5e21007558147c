// The channel-divider profile folder's shell notifications. A profile is saved by writing
// "<name>.chd.tmp" and renaming it over "<name>.chd", so only ".chd" names are profiles and a rename
// onto a ".chd" name from another name is an edit of that profile. UI thread.
#include "player/view/ch_div_folder.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/settings/chd_file.h"
#include "core/settings/config_params.h"
#include "player/view/player_seams.h"
#include "player/view/player_view.h"

namespace g_t {

namespace {

constexpr int load_tries = 5;
constexpr DWORD retry_ms = 10;

// The profile a path names: a ".chd" file directly in the profile folder (`folder` without its closing
// backslash). The ".chd.tmp" files that saving writes first, other files, subfolders and other folders
// name none.
std::optional<std::wstring> profile_name(const wchar_t* path, const std::wstring& folder) {
  const wchar_t* file = ::PathFindFileNameW(path);
  if (file == path || static_cast<size_t>(file - path) != folder.size() + 1 || path[folder.size()] != L'\\' ||
      std::wstring(path, folder.size()) != folder)
    return std::nullopt;
  const wchar_t* ext = ::PathFindExtensionW(file);
  if (::lstrcmpiW(ext, L".chd") != 0) return std::nullopt;
  return std::wstring(file, ext);
}

// The loaded profile with exactly that name (letter case counts); -1 when none.
int find_ch_div_params(const config_params_t& c, const std::wstring& name) {
  for (size_t i = 0; i < c.ch_div_params.size(); ++i)
    if (c.ch_div_params[i]->name == name) return static_cast<int>(i);
  return -1;
}

// The open settings window's lists of profile names. The profile page's list shows the profile list in
// its order, so its entries are compared as the profiles are found: with letter case.
void for_each_name_list(const std::function<void(name_list_t&)>& f) {
  const ch_div_folder_seams_t& seams = ch_div_folder_seams_t::inst();
  if (!seams.profile_name_lists) return;
  for (name_list_t* list : seams.profile_name_lists())
    if (list) f(*list);
}

void rebuild_views() {
  if (player_seams_t::inst().for_each_view)
    player_seams_t::inst().for_each_view([](player_view_t* view) { view->init_audio_outputs(nullptr); });
}

// Reads a profile that is not loaded yet and appends it; false when it cannot be read (true when it
// is loaded already).
bool add_profile(const std::wstring& name) {
  config_params_t* c = config_params_t::inst();
  if (c->with_lock([&](const config_params_t& s) { return find_ch_div_params(s, name) >= 0; })) return true;
  for (int i = 0; i < load_tries; ++i) {
    auto p = std::make_unique<ch_div_params_t>();
    if (p->load(name.c_str())) {
      c->with_lock([&](config_params_t& s) { s.ch_div_params.push_back(std::move(p)); });
      return true;
    }
    if (i + 1 < load_tries) ::Sleep(retry_ms);
  }
  return false;
}

// Reads a loaded profile again and hands it to the open editors of that name, then to the running
// players; false when none is loaded or the file cannot be read (the loaded values stay).
bool reload_profile(const std::wstring& name) {
  config_params_t* c = config_params_t::inst();
  ch_div_params_t fresh;
  bool loaded = false;
  if (!c->with_lock([&](const config_params_t& s) { return find_ch_div_params(s, name) >= 0; })) return false;
  for (int i = 0; i < load_tries && !loaded; ++i) {
    loaded = fresh.load(name.c_str());
    if (!loaded && i + 1 < load_tries) ::Sleep(retry_ms);
  }
  if (!loaded) return false;
  c->with_lock([&](config_params_t& s) {
    int index = find_ch_div_params(s, name);
    if (index >= 0) *s.ch_div_params[static_cast<size_t>(index)] = fresh;
  });
  if (ch_div_folder_seams_t::inst().update_profile_editors) ch_div_folder_seams_t::inst().update_profile_editors(fresh);
  if (player_seams_t::inst().for_each_view) player_seams_t::inst().for_each_view([&](player_view_t* view) {
    try {
      view->update_ch_div_params(&fresh);
    } catch (...) {
      // The view has its previous record back; the others still get the profile.
    }
  });
  return true;
}

void create_profile(const std::wstring& name) {
  if (!add_profile(name)) return;
  for_each_name_list([&](name_list_t& list) { append_name_if_missing(list, name, name_match_t::exact); });
  rebuild_views();
}

void delete_profile(const std::wstring& name) {
  config_params_t::inst()->with_lock([&](config_params_t& s) {
    int index = find_ch_div_params(s, name);
    if (index >= 0) s.ch_div_params.erase(s.ch_div_params.begin() + index);
  });
  for_each_name_list([&](name_list_t& list) { remove_name(list, name, name_match_t::exact); });
  rebuild_views();
}

void rename_profile(const std::wstring& old_name, const std::wstring& new_name) {
  config_params_t::inst()->with_lock([&](config_params_t& s) {
    int index = find_ch_div_params(s, old_name);
    if (index >= 0) s.ch_div_params[static_cast<size_t>(index)]->name = new_name;
  });
  for_each_name_list([&](name_list_t& list) { replace_name(list, old_name, new_name, name_match_t::exact); });
  rebuild_views();
}

}  // namespace

void on_shell_change_ch_div(change_notify_t::cn_event_t* ev) {
  std::wstring folder = ch_div_dir();
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  const std::optional<std::wstring> name = profile_name(ev->path1, folder);
  switch (ev->event) {
    case SHCNE_DELETE:
    case SHCNE_DRIVEREMOVED:
      if (name) delete_profile(*name);
      return;
    case SHCNE_CREATE:
    case SHCNE_DRIVEADD:
      if (name) create_profile(*name);
      return;
    case SHCNE_UPDATEITEM:
      if (name) reload_profile(*name);
      return;
    case SHCNE_RENAMEITEM:
    case SHCNE_RENAMEFOLDER: {
      const std::optional<std::wstring> renamed = profile_name(ev->path2, folder);
      if (name && renamed)
        rename_profile(*name, *renamed);
      // A save: the new file replaced the profile of that name, or is a new profile.
      else if (renamed && !reload_profile(*renamed))
        create_profile(*renamed);
      // The file left the folder or is no longer a profile file.
      else if (name)
        delete_profile(*name);
      return;
    }
    default:
      return;
  }
}

}  // namespace g_t
