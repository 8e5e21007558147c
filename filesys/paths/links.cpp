// Shell link files: the item a link points to (its target path, or the "<Everything>" text kept in its
// description when it has no target), and the name shown for a link. The calling thread, without the
// file system's lock.
#include <shlobj.h>

#include "core/base/trace.h"
#include "filesys/filesys_t.h"

namespace g_t {

namespace {

// Room for the longest path the system knows, so that no target is read cut short.
constexpr int link_text_capacity = 32768;

}  // namespace

bool filesys_t::expand_link(path_t* out, path_t* link) {
  TRACE_ENTER();
  out->idl.clear();
  out->path.clear();
  out->disp_name.clear();
  out->kind = 0;
  out->is_pl_item = 0;
  com_ptr_t<IShellLinkW> shell_link;
  com_ptr_t<IPersistFile> file;
  TRACE(SUCCEEDED( ::CoCreateInstance( CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shell_link.put_void() ) ));
  TRACE(SUCCEEDED( shell_link.query( file ) ));
  std::wstring real = get_real_path(link);
  if (real.empty() || FAILED(file->Load(real.c_str(), STGM_READ))) return false;
  std::wstring text(link_text_capacity, L'\0');
  if (FAILED(shell_link->GetPath(text.data(), link_text_capacity, nullptr, 0))) text[0] = 0;
  if (!text[0] && FAILED(shell_link->GetDescription(text.data(), link_text_capacity))) text[0] = 0;
  text.resize(wcslen(text.c_str()));
  if (text.empty()) return false;
  if (_wcsnicmp(text.c_str(), L"<Everything>", 12) == 0) return make_path(*out, text.c_str());
  return make_path_fast(*out, text.c_str());
}

std::wstring filesys_t::get_filename_link(path_t* path) {
  if (!(path->attributes & SFGAO_LINK)) return path->disp_name.c_str();
  path_t target;
  return expand_link(&target, path) ? std::wstring(target.disp_name.c_str()) : std::wstring();
}

}  // namespace g_t
