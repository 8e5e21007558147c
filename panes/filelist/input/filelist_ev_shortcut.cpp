// Shortcut files on the desktop for saved searches: each link's target and description are the search's
// path text. UI thread.
#include <shlobj.h>

#include <string>

#include "core/base/com_ptr.h"
#include "core/base/trace.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

namespace {
bool is_forbidden(wchar_t c) { return std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos; }
// ASCII characters that show nothing: spaces and control characters.
bool is_invisible_ascii(wchar_t c) { return c < 0x80 && !(c > 0x20 && c < 0x7F); }
}  // namespace

std::wstring filelist_view_t::ev_shortcut_name(const wchar_t* disp_name) {
  std::wstring text = disp_name;
  size_t first = 0;
  while (first < text.size() && is_invisible_ascii(text[first])) ++first;
  std::wstring name;
  for (size_t k = first; k < text.size(); ++k)
    if (!is_forbidden(text[k])) name.push_back(text[k]);
  while (!name.empty() && is_invisible_ascii(name.back())) name.pop_back();
  return name.empty() ? L"everything" : name;
}

void filelist_view_t::create_ev_item_shortcut(path_t** paths, int count) {
  com_ptr_t<IShellLinkW> shell_link;
  TRACE(SUCCEEDED( ::CoCreateInstance( CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shell_link.put_void() ) ));
  com_ptr_t<IPersistFile> persist_file;
  TRACE(SUCCEEDED( shell_link->QueryInterface( IID_IPersistFile, persist_file.put_void() ) ));
  path_t desktop;
  const std::wstring folder = filesys_t::inst()->make_path(desktop, L"") ? filesys_t::inst()->get_real_path(&desktop)
                                                                          : std::wstring();
  if (folder.empty()) return;
  for (int i = 0; i < count; ++i) {
    std::wstring name = ev_shortcut_name(paths[i]->disp_name.c_str());
    std::wstring file = folder + L"\\" + name + L".lnk";
    // The name part of a numbered file is cut so that the whole stays a usable path.
    const std::wstring cut = name.substr(0, 511);
    for (int k = 0; ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; ++k)
      file = folder + L"\\" + cut + L"[" + std::to_wstring(k) + L"].lnk";
    shell_link->SetPath(paths[i]->path.c_str());
    shell_link->SetDescription(paths[i]->path.c_str());
    persist_file->Save(file.c_str(), TRUE);
  }
}

}  // namespace g_t
