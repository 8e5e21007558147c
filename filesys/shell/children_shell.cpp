// Shell folder listings: the enumeration of one folder into records, their completion (attributes,
// names, unique texts, links and archives) in parallel above 500 items, and the choice of the thread:
// a listing asked for on the UI thread runs on a pool of its own in the multithreaded apartment while
// the UI thread waits. The listing thread and the completion workers; the UI thread waits only.
#include <algorithm>
#include <atomic>
#include <cwchar>
#include <unordered_map>

#include "core/base/cs.h"
#include "core/threads/para.h"
#include "core/threads/thread_pool.h"
#include "filesys/shell/gc_records.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/shell/shell_listing.h"

namespace g_t {

namespace {

constexpr size_t record_block_size = 4096;
// Up to this many items are completed on the listing thread alone: handing work to other threads
// costs more than it saves.
constexpr size_t serial_completion_limit = 500;

// The listings' own pool: its threads join the multithreaded apartment.
thread_pool_t& listing_pool() {
  static thread_pool_t pool(true);
  return pool;
}

// A case-blind key for the same-name counts, matching how names are found again by text.
std::wstring folded(const wchar_t* text) {
  std::wstring key = text;
  if (!key.empty()) ::CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace

void filesys_t::get_children_sf(gc_sf_args_t* args) {
  if (::GetCurrentThreadId() == ui_thread_id)
    listing_pool().run_and_wait([args] { get_children_sf_proc(args); });
  else
    get_children_sf_proc(args);
}

void filesys_t::get_children_sf_proc(void* p) {
  auto* args = static_cast<gc_sf_args_t*>(p);
  filesys_t* fs = inst();
  com_ptr_t<IShellFolder> sf = fs->bind_sf_real(args->folder);
  args->is_shell_folder = static_cast<bool>(sf);
  if (!sf) return;
  IShellFolder* folder = sf.get();
  args->result = fs->get_children_sf_(&folder, args->folder, args->out, args->record_size, args->folders_only);
}

bool filesys_t::get_children_sf_(IShellFolder** sf_ptr, path_t* folder, std::vector<gc_result_t*>* out,
                                 int record_size, bool folders_only) {
  IShellFolder* sf = *sf_ptr;
  out->clear();
  com_ptr_t<IEnumIDList> children;
  if (FAILED(sf->EnumObjects(nullptr, all_children, children.put()))) return false;

  // Each child's list is the folder's list followed by the child's item id.
  gc_records_t records(record_block_size);
  const UINT folder_size = folder->idl.ptr ? folder->idl.size : 0;
  std::vector<BYTE> list(folder->idl.ptr, folder->idl.ptr + folder_size);
  while (children) {
    ITEMIDLIST* child = nullptr;
    ULONG fetched = 0;
    if (children->Next(1, &child, &fetched) != S_OK || !child) break;
    co_idlist_ptr_t owner(child);
    UINT child_size = idlist_size(child);
    list.resize(folder_size);
    list.insert(list.end(), reinterpret_cast<const BYTE*>(child), reinterpret_cast<const BYTE*>(child) + child_size);
    gc_result_t* record = gc_result_t::make(record_size);
    records.push(record);
    record->path.idl.assign(list.data(), static_cast<UINT>(list.size()));
  }

  // Completion: every worker takes the next record and writes only that record and its mark.
  const size_t count = records.size();
  const bool same_names = count > 0 && is_same_name_system_folder(folder);
  const std::wstring prefix = folder->path.size() ? std::wstring(folder->path.c_str()) + L"\\" : std::wstring();
  std::atomic<size_t> next{0};
  auto complete = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      path_t& p = records.at(i)->path;
      const ITEMIDLIST* last = p.idl.last;
      SFGAOF asked = naming_attributes;
      if (FAILED(sf->GetAttributesOf(1, &last, &asked))) asked = 0;
      uint32_t attributes = asked & naming_attributes;
      if (folders_only && !is_folder_attr(attributes) && !(attributes & SFGAO_LINK)) continue;  // disposed
      wchar_t name[MAX_PATH] = {};
      get_disp_name_of(sf, last, name, MAX_PATH, attributes);
      p.disp_name.assign(name);
      p.path.assign(prefix.c_str(), prefix.size());
      p.path.append(name);
      if (attributes & SFGAO_LINK) attributes |= ATTR_LINK_PENDING;
      // The archive's container length is set once the text is final (below).
      if ((!is_folder_attr(attributes) || (attributes & SFGAO_STREAM)) && is_susie_archive_fast(name)) {
        attributes |= SFGAO_FOLDER;
        p.container_len = 1;
      }
      p.attributes = attributes;
      bool in_front = is_folder_attr(attributes) || (folders_only && (attributes & SFGAO_LINK));
      records.group(i) = in_front ? gc_records_t::front : gc_records_t::back;
    }
  };
  para_t::inst().run(complete, count <= serial_completion_limit ? 1 : 0);

  // Children that show the same name are numbered in enumeration order, the order in which a text's
  // "<k>" finds them again, whichever worker completed them.
  std::unordered_map<std::wstring, int> seen;
  for (size_t i = 0; i < count; ++i) {
    if (records.group(i) == gc_records_t::dispose) continue;
    path_t& p = records.at(i)->path;
    if (same_names) {
      int n = ++seen[folded(p.path.c_str())];
      if (n > 1) p.path.append((L"<" + std::to_wstring(n) + L">").c_str());
    }
    if (p.container_len) p.container_len = static_cast<uint32_t>(p.path.size() + 1);
  }

  if (!folder->idl.ptr || !folder->idl.size) {
    // The desktop shows the two pseudo roots first.
    gc_result_t* playlist = gc_result_t::make(record_size);
    out->push_back(playlist);
    playlist->path.path.assign(L"<Playlist>");
    playlist->path.disp_name.assign(L"<Playlist>");
    playlist->path.attributes = SFGAO_FOLDER | SFGAO_CANLINK;
    playlist->path.is_pl_item = 1;
    {
      lock_t l(cs);
      if (pl_root) {
        pl_root->ref_count.fetch_add(1);
        playlist->path.pl_item = pl_root;
      }
    }
    gc_result_t* everything = gc_result_t::make(record_size);
    out->push_back(everything);
    everything->path.path.assign(L"<Everything>");
    everything->path.disp_name.assign(L"<Everything>");
    everything->path.kind = 1;
    everything->path.attributes = SFGAO_FOLDER | SFGAO_CANLINK;
  }
  records.hand_out(*out);
  return true;
}

}  // namespace g_t
