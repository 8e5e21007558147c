// Item paths from texts as far as start-up and the default playlist need them: the "<Everything>"
// root, saved searches, and shell items the shell parses from a text. Any thread with COM.
#include "core/base/com_ptr.h"
#include "filesys/filesys_t.h"

namespace g_t {

namespace {

constexpr uint32_t shell_attributes_asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_LINK | SFGAO_STORAGE;

void reset(path_t& out) {
  path_t empty;
  out = std::move(empty);
}

bool make_shell_path(path_t& out, const wchar_t* text) {
  if (!*text) {
    // The desktop: no identifier list of its own.
    com_ptr_t<IShellFolder> desktop;
    if (FAILED(::SHGetDesktopFolder(desktop.put()))) return false;
    wchar_t name[512] = {};
    ITEMIDLIST empty = {};
    filesys_t::get_disp_name_of(desktop.get(), &empty, name, 512, SFGAO_FOLDER);
    out.disp_name.assign(name);
    out.attributes = SFGAO_FOLDER;
    return true;
  }
  ITEMIDLIST* parsed = nullptr;
  SFGAOF attributes = shell_attributes_asked;
  if (FAILED(::SHParseDisplayName(text, nullptr, &parsed, attributes, &attributes)) || !parsed) return false;
  out.idl.assign(parsed, idlist_size(parsed));
  com_ptr_t<IShellFolder> parent;
  const ITEMIDLIST* child = nullptr;
  wchar_t name[512] = {};
  if (SUCCEEDED(::SHBindToParent(parsed, IID_IShellFolder, parent.put_void(), &child)))
    filesys_t::get_disp_name_of(parent.get(), child, name, 512, attributes);
  ::CoTaskMemFree(parsed);
  out.path.assign(text);
  out.disp_name.assign(name);
  out.attributes = attributes;
  return true;
}

}  // namespace

bool filesys_t::make_path(path_t& out, const wchar_t* text) {
  reset(out);
  if (!text) text = L"";
  std::vector<std::wstring> parts = parse_path(text);
  if (!parts.empty() && _wcsicmp(parts[0].c_str(), L"<Everything>") == 0) {
    if (parts.size() == 1) {
      out.kind = 1;
      out.path.assign(L"<Everything>");
      out.disp_name.assign(L"<Everything>");
      out.attributes = SFGAO_FOLDER | SFGAO_CANLINK;
      return true;
    }
    if (parts.size() == 2) {
      out.kind = 2;
      out.path.assign((L"<Everything>\\" + parts[1]).c_str());
      out.disp_name.assign(parts[1].c_str());
      out.attributes = SFGAO_FOLDER | SFGAO_CANRENAME | SFGAO_CANLINK;
      return true;
    }
    return false;  // search results need the search tool's real paths
  }
  return make_shell_path(out, text);
}

}  // namespace g_t
