// Turning a user's text into a display-name path: UNC texts go below the Network folder's name, drive
// texts below the Computer folder's name and the drive's own name. The enumeration runs on a pool
// thread; the caller must not hold the file system's lock.
#include <shlobj.h>

#include <cwctype>

#include "core/threads/thread_pool.h"
#include "filesys/filesys_t.h"

namespace g_t {

namespace {

constexpr SHCONTF drive_children =
    SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN | SHCONTF_STORAGE | SHCONTF_FASTITEMS;

bool is_blank_or_control(wchar_t c) { return c < 0x80 && !std::iswgraph(c); }

std::wstring joined(const std::vector<std::wstring>& parts, size_t from) {
  std::wstring out;
  for (size_t i = from; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    if (!out.empty()) out += L'\\';
    out += parts[i];
  }
  return out;
}

// The drive's file-system root without its backslash ("C:"); empty for other children.
std::wstring drive_of(const ITEMIDLIST* computer, const ITEMIDLIST* child) {
  co_idlist_ptr_t full(::ILCombine(computer, child));
  wchar_t root[512] = {};
  if (!full || !::SHGetPathFromIDListEx(full.get(), root, 512, GPFIDL_DEFAULT)) return {};
  std::wstring text = root;
  if (!text.empty() && text.back() == L'\\') text.pop_back();
  return text;
}

}  // namespace

std::wstring filesys_t::format_path(const wchar_t* text) {
  std::wstring in = text ? text : L"";
  std::wstring out;
  thread_pool_t::inst().run_and_wait([&] { out = format_path_(in.c_str()); });
  return out;
}

std::wstring filesys_t::format_path_(const wchar_t* text) {
  if (!text) text = L"";
  std::vector<std::wstring> parts = parse_path(text);
  std::wstring rejoined = joined(parts, 0);
  const wchar_t* first = text;
  while (*first && is_blank_or_control(*first)) ++first;
  if (first[0] == L'\\' && first[1] == L'\\') {
    std::wstring out = known_folder_name[known_network_idx];
    for (const std::wstring& part : parts)
      if (!part.empty()) out += L"\\" + part;
    return out;
  }
  if (rejoined.size() < 2 || rejoined[1] != L':') return rejoined;

  tls_t* tls = tls_t::inst();
  const ITEMIDLIST* computer = known_folder_idls[known_computer_idx];
  com_ptr_t<IEnumIDList> drives;
  if (!computer || tls->co_sf->EnumObjects(nullptr, drive_children, drives.put()) != S_OK || !drives) return {};
  for (;;) {
    ITEMIDLIST* child = nullptr;
    ULONG fetched = 0;
    if (drives->Next(1, &child, &fetched) != S_OK || !child) return {};
    co_idlist_ptr_t owner(child);
    std::wstring root = drive_of(computer, child);
    if (root.size() >= 4 || root.size() < 2 || _wcsnicmp(root.c_str(), rejoined.c_str(), 2) != 0) continue;
    wchar_t name[512] = {};
    get_disp_name_of(tls->co_sf.get(), child, name, 512, SFGAO_STORAGE);
    std::wstring out = std::wstring(known_folder_name[known_computer_idx]) + L"\\" + name;
    std::wstring rest = joined(parts, 1);
    if (!rest.empty()) out += L"\\" + rest;
    return out;
  }
}

}  // namespace g_t
