// Item paths from file-system path texts, checked on the disk component by component instead of being
// walked by display names; archive members follow their archive file. Any thread; the disk and the
// shell are asked without the file system's lock (a slow disk or server would hold every window
// waiting for it), and so is an archive member's listing.
#include <shlwapi.h>

#include "filesys/filesys_t.h"

namespace g_t {

namespace {

constexpr uint32_t parse_attributes_asked = SFGAO_FOLDER | SFGAO_STREAM | SFGAO_LINK | SFGAO_STORAGE;

bool is_directory(const std::wstring& text) {
  DWORD attributes = ::GetFileAttributesW(text.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool filesys_t::make_path_fast(path_t& out, const wchar_t* text) {
  if (!make_path_fast_list(out, text)) return false;
  // Not is_archive_member(): that would examine a pending link, which the caller asks for itself.
  if (!out.container_len || out.path.size() < out.container_len) return true;
  // A member's attributes come from its archive's listing, which may ask the host.
  out.attributes = get_attributes_of(&out);
  return true;
}

bool filesys_t::make_path_fast_list(path_t& out, const wchar_t* text) {
  {
    path_t empty;
    out = std::move(empty);
  }
  std::vector<std::wstring> parts = parse_path(text ? text : L"");
  if (parts.empty()) return false;
  std::wstring real;  // the text that exists on the disk (the archive file for members)
  size_t i = 0;
  bool container = false;
  for (; i < parts.size() && !container; ++i) {
    std::wstring probe = i ? real + L"\\" + parts[i] : parts[i];
    if (!::PathFileExistsW(probe.c_str())) {
      if (i == 0 || !is_susie_archive_fast(real.c_str())) return false;
      container = true;
      break;
    }
    real = probe;
    // A shortcut before the last component is not followed: the next component does not exist.
    container = !susie_archive_ignore_exts.has_ext_of(parts[i].c_str()) && susie_archive_exts.has_ext_of(parts[i].c_str()) &&
                !is_directory(probe);
  }
  std::wstring display = real;
  for (; i < parts.size(); ++i) display += L"\\" + parts[i];
  out.path.assign(display.c_str(), display.size());
  if (container) {
    out.attributes |= SFGAO_FOLDER;
    out.container_len = static_cast<uint32_t>(real.size() + 1);
  }

  ITEMIDLIST* parsed = nullptr;
  SFGAOF parsed_attributes = parse_attributes_asked;
  if (FAILED(tls_t::inst()->desktop->ParseDisplayName(nullptr, nullptr, real.data(), nullptr, &parsed, &parsed_attributes)) ||
      !parsed)
    return false;
  co_idlist_ptr_t owner(parsed);
  parsed_attributes &= parse_attributes_asked;
  out.idl.assign(parsed, idlist_size(parsed));
  if (out.is_archive_member()) {
    out.disp_name.assign(parts.back().c_str());
    return true;
  }
  com_ptr_t<IShellFolder> parent;
  PCUITEMID_CHILD child = nullptr;
  if (FAILED(::SHBindToParent(parsed, IID_IShellFolder, parent.put_void(), &child))) return false;
  wchar_t name[512] = {};
  if (!get_disp_name_of(parent.get(), child, name, 512, parsed_attributes)) return false;
  out.disp_name.assign(name);
  out.attributes |= parsed_attributes | ATTR_PARTIAL;
  if (parsed_attributes & SFGAO_LINK) out.attributes |= ATTR_LINK_PENDING;
  return true;
}

}  // namespace g_t
