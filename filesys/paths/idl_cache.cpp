// Children found by their display names: the lasting cache of their identifier lists and the search
// behind it, which runs on a pool thread. Any thread that does not hold the file system's lock.
#include "core/base/cs.h"
#include "core/threads/thread_pool.h"
#include "filesys/filesys_t.h"
#include "filesys/shell/shell_listing.h"

namespace g_t {

namespace {

// Calls `take` with each child of `folder` and its display name until it returns true; that child.
template <class F>
idlist_ptr_t find_child(IShellFolder* folder, F take) {
  com_ptr_t<IEnumIDList> children;
  if (folder->EnumObjects(nullptr, all_children, children.put()) != S_OK || !children) return {};
  for (;;) {
    ITEMIDLIST* child = nullptr;
    ULONG fetched = 0;
    if (children->Next(1, &child, &fetched) != S_OK || !child) return {};
    co_idlist_ptr_t owner(child);
    SFGAOF attributes = naming_attributes;
    const ITEMIDLIST* asked = child;
    if (FAILED(folder->GetAttributesOf(1, &asked, &attributes))) attributes = 0;
    wchar_t name[512] = {};
    filesys_t::get_disp_name_of(folder, child, name, 512, attributes & naming_attributes);
    if (take(name)) return idlist_ptr_t(clone_idlist(child));
  }
}

}  // namespace

uint32_t filesys_t::idl_cache_hash(const std::wstring& key) {
  uint32_t hash = 0x811c9dc5u;
  for (wchar_t c : key) {
    for (uint32_t byte : {static_cast<uint32_t>(c) & 0xFF, (static_cast<uint32_t>(c) >> 8) & 0xFF}) {
      hash ^= byte;
      hash *= 16777619u;
    }
  }
  return hash;
}

int filesys_t::same_name_index(const wchar_t* name, std::wstring* cut) {
  const wchar_t* open = wcschr(name, L'<');
  if (cut) cut->assign(name, open ? static_cast<size_t>(open - name) : wcslen(name));
  if (!open) return 0;
  long long n = 0;
  for (const wchar_t* p = open + 1; *p >= L'0' && *p <= L'9' && n <= 0x7FFFFFFF; ++p) n = n * 10 + (*p - L'0');
  return n > 0 && n <= 0x7FFFFFFF ? static_cast<int>(n - 1) : 0;
}

idlist_ptr_t filesys_t::get_idl_cache(path_t* folder, const wchar_t* name, const wchar_t* parent_text, int* index) {
  std::wstring key = parent_text && *parent_text ? std::wstring(parent_text) + L"\\" + name : std::wstring(name);
  *index = 0;
  {
    lock_t l(cs);
    auto hit = idl_cache.find(key);
    if (hit != idl_cache.end()) {
      *index = same_name_index(name, nullptr);
      return idlist_ptr_t(clone_idlist(hit->second.get()));
    }
  }
  // The search enumerates shell folders, and the network servers folder takes the lock to do so.
  idlist_ptr_t found;
  int found_index = 0;
  thread_pool_t::inst().run_and_wait([&] { found = get_idl_cache_inner_(folder, name, &found_index); });
  if (!found) return {};
  *index = found_index;
  lock_t l(cs);
  idl_cache[key] = idlist_ptr_t(clone_idlist(found.get()));
  return found;
}

idlist_ptr_t filesys_t::get_idl_cache_inner_(path_t* folder, const wchar_t* name, int* index) {
  *index = 0;
  com_ptr_t<IShellFolder> sf = bind_sf_real(folder);
  if (!sf) return {};
  if (!is_same_name_system_folder(folder)) {
    std::wstring text = name;
    ITEMIDLIST* parsed = nullptr;
    if (SUCCEEDED(sf->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &parsed, nullptr)) && parsed) {
      co_idlist_ptr_t owner(parsed);
      return idlist_ptr_t(clone_idlist(parsed));
    }
    return find_child(sf.get(), [&](const wchar_t* shown) { return _wcsicmp(shown, name) == 0; });
  }
  std::wstring cut;
  int wanted = same_name_index(name, &cut);
  int seen = 0;
  idlist_ptr_t found =
      find_child(sf.get(), [&](const wchar_t* shown) { return _wcsicmp(shown, cut.c_str()) == 0 && seen++ == wanted; });
  if (found) *index = wanted;
  return found;
}

}  // namespace g_t
