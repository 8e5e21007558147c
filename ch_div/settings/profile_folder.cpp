// Following the profile folder: shell change notifications turned into changes of the profile list, the
// settings window's lists, the output menu and the running engine. UI thread.
#include <windows.h>
#include <shlobj.h>

#include <optional>

#include "ch_div/settings/config_params.h"
#include "core/base/thread_record.h"

namespace g_t {

namespace {

constexpr int load_attempts = 5;

// The profile a path names: a ".chd" file directly in the profile folder. Anything else (the ".chd.tmp"
// files that saving writes first, files of other kinds, subfolders, other folders) names none.
std::optional<std::wstring> profile_name_of(const wchar_t* path, const std::wstring& folder) {
  std::wstring p = path;
  size_t slash = p.find_last_of(L'\\');
  if (slash == std::wstring::npos || p.compare(0, slash, folder) != 0 || slash != folder.size()) return std::nullopt;
  std::wstring file = p.substr(slash + 1);
  size_t dot = file.find_last_of(L'.');
  if (dot == std::wstring::npos || dot == 0) return std::nullopt;
  if (::CompareStringOrdinal(file.c_str() + dot, -1, L".chd", -1, TRUE) != CSTR_EQUAL) return std::nullopt;
  return file.substr(0, dot);
}

}  // namespace

void config_params_t::on_profile_folder_change(const profile_change_t& change) {
  TRACE_ENTER();
  const std::wstring folder = profile_dir();
  std::optional<std::wstring> name = profile_name_of(change.item_path, folder);
  switch (change.event) {
    case SHCNE_DELETE:
    case SHCNE_DRIVEREMOVED:
      if (name) delete_profile(*name);
      break;
    case SHCNE_CREATE:
    case SHCNE_DRIVEADD:
      if (name) create_profile(*name);
      break;
    case SHCNE_UPDATEITEM:
      if (name) update_profile(*name);
      break;
    case SHCNE_RENAMEITEM:
    case SHCNE_RENAMEFOLDER: {
      std::optional<std::wstring> new_name = profile_name_of(change.new_item_path, folder);
      if (name && new_name) rename_profile(*name, *new_name);
      // A profile is saved to a temporary file that then replaces its ".chd" file.
      else if (new_name) update_profile(*new_name);
      // The file has left the folder or is no longer a profile file.
      else if (name) delete_profile(*name);
      break;
    }
    default:
      break;
  }
}

void config_params_t::delete_profile(const std::wstring& name) {
  int i = find_profile_index(name.c_str());
  if (i >= 0) profiles.erase(profiles.begin() + i);
  for_each_name_list([&](name_list_t& list) { remove_name(list, name); });
  if (hooks.update_output_menu) hooks.update_output_menu();
}

void config_params_t::create_profile(const std::wstring& name) {
  if (find_profile_index(name.c_str()) < 0) {
    auto profile = std::make_unique<ch_div_params_t>();
    if (!load_with_retries(*profile, name)) return;
    profiles.push_back(std::move(profile));
  }
  for_each_name_list([&](name_list_t& list) { append_name_if_missing(list, name); });
  if (hooks.update_output_menu) hooks.update_output_menu();
}

void config_params_t::rename_profile(const std::wstring& old_name, const std::wstring& new_name) {
  // The file has been renamed already: only the record follows it. The per-profile values stay under the
  // old name.
  int i = find_profile_index(old_name.c_str());
  if (i >= 0) profiles[i]->name = new_name;
  for_each_name_list([&](name_list_t& list) { replace_name(list, old_name, new_name); });
  if (hooks.update_output_menu) hooks.update_output_menu();
}

void config_params_t::update_profile(const std::wstring& name) {
  int i = find_profile_index(name.c_str());
  // A profile that is not listed (its creation was missed, or its file could not be read then) is
  // created by its next change.
  if (i < 0) return create_profile(name);
  ch_div_params_t& profile = *profiles[i];
  ch_div_params_t before = profile;
  for (int attempt = 0; attempt < load_attempts; ++attempt) {
    if (load_profile(profile, name.c_str())) break;
    profile = before;
    retry_pause();
  }
  if (hooks.update_profile_editors) hooks.update_profile_editors(profile);
  if (hooks.update_ch_div_params) hooks.update_ch_div_params(&profile);
}

bool config_params_t::load_with_retries(ch_div_params_t& profile, const std::wstring& name) {
  for (int attempt = 0; attempt < load_attempts; ++attempt) {
    if (attempt > 0) retry_pause();
    if (load_profile(profile, name.c_str())) return true;
    profile = ch_div_params_t();
  }
  return false;
}

void config_params_t::for_each_name_list(const std::function<void(name_list_t&)>& f) {
  if (!hooks.profile_name_lists) return;
  for (name_list_t* list : hooks.profile_name_lists())
    if (list) f(*list);
}

}  // namespace g_t
