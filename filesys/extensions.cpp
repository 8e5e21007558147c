// Whether a name is an archive or a picture that the plug-ins read, and the archive extensions the
// settings exclude. The tests run on any thread without a lock; the ignore lists are rebuilt on the UI
// thread.
#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"

namespace g_t {

bool filesys_t::is_susie_archive_fast(const wchar_t* name) const {
  if (susie_archive_ignore_exts.has_ext_of(name)) return false;
  return susie_archive_exts.has_ext_of(name);
}

bool filesys_t::is_susie_import_fast(const wchar_t* name) const { return susie_import_exts.has_ext_of(name); }

bool filesys_t::is_susie_import_ignore_fast(const wchar_t* name) const {
  return susie_import_ignore_exts.has_ext_of(name);
}

void filesys_t::update_susie_archive_ignore_exts() {
  // The settings' own lock is taken alone, before the file system's.
  std::wstring setting = config_params_t::inst()->with_lock(
      [](const config_params_t& c) { return c.susie_archive_ignore_exts; });
  update_susie_archive_ignore_exts(setting);
}

void filesys_t::update_susie_archive_ignore_exts(const std::wstring& setting) {
  ext_list_t::list_t exts;
  for (size_t at = 0; at <= setting.size();) {
    size_t end = setting.find(L';', at);
    if (end == std::wstring::npos) end = setting.size();
    if (end > at) exts.push_back(setting.substr(at, end - at));
    at = end + 1;
  }
  lock_t l(cs);
  susie_archive_ignore_exts.set(exts);
  thumb_archive_ignore_exts.set(std::move(exts));
}

}  // namespace g_t
