// The children of a folder level inside an archive: the next names below it in the archive's listing,
// an inner folder once at the place of its first member, nested archives as folders. Any thread that
// does not hold the file system's lock (the host is asked).
#include <windows.h>

#include <cwchar>
#include <unordered_set>

#include "filesys/archives/archive_listing.h"
#include "filesys/shell/gc_records.h"

namespace g_t {

namespace {

constexpr size_t block_size = 4096;
constexpr uint32_t child_base_attributes = SFGAO_READONLY | SFGAO_CANLINK | SFGAO_CANCOPY;

}  // namespace

bool filesys_t::get_children_archive(path_t* folder, std::vector<gc_result_t*>* out, int record_size,
                                     bool folders_only) {
  cache_entry_t* cache = nullptr;
  file_info_entry_t* got = nullptr;
  std::string container;
  std::wstring inside;
  if (!expand(folder, &cache, &got, &container, &inside, true)) return false;
  listing_ref_t listing(got);
  if (!listing) return false;
  gc_records_t records(block_size);
  std::unordered_set<std::wstring> names;  // the names met so far, lower-cased
  for (const archive_member_t* record : listing->members) {
    const wchar_t* name = member_name(*record);
    if (!is_parent(inside.c_str(), name)) continue;
    const wchar_t* rest = inside.empty() ? name : name + inside.size() + 1;
    const wchar_t* end = wcschr(rest, L'\\');
    std::wstring component = end ? std::wstring(rest, end) : std::wstring(rest);
    if (component.empty()) continue;
    const bool is_folder = end || is_susie_archive_fast(component.c_str());
    if (folders_only && !is_folder) continue;
    std::wstring key = component;
    ::CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
    if (!names.insert(key).second) continue;

    gc_result_t* result = gc_result_t::make(record_size);
    records.push(result);
    records.group(records.size() - 1) = gc_records_t::front;
    path_t& p = result->path;
    // The folder's path joined with the name: the archive's list and container length stay.
    p.path = folder->path;
    if (p.path.size()) p.path.append(L"\\");
    p.path.append(component.c_str(), component.size());
    p.idl = folder->idl;
    p.container_len = folder->container_len;
    p.disp_name.assign(component.c_str(), component.size());
    p.attributes = (is_folder ? SFGAO_FOLDER : 0) | child_base_attributes | method_bits(*record);
  }
  records.hand_out(*out);
  return true;
}

}  // namespace g_t
