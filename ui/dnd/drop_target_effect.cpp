// The drop target's decision: the dragged format and its paths or items, and the effect table. UI
// thread; playlist entries are examined under the file system's lock.
#include <windows.h>
#include <shlwapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <cwctype>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "ui/dnd/drop_target.h"

namespace g_t {

namespace {

bool key_down(int key) { return ::GetKeyState(key) < 0; }

FORMATETC hglobal_format(CLIPFORMAT format) { return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Where an identifier list at `offset` ends inside a block of `size` bytes; 0 when it runs past it.
size_t idlist_end(const BYTE* block, size_t size, size_t offset) {
  while (offset + sizeof(USHORT) <= size) {
    USHORT cb = *reinterpret_cast<const USHORT*>(block + offset);
    if (cb == 0) return offset + sizeof(USHORT);
    if (cb < sizeof(USHORT)) return 0;
    offset += cb;
  }
  return 0;
}

// Whether the dragged playlist items may go into `playlist`: 0 not at all, 4 as new entries, 8 moved.
DWORD playlist_effect(pl_item_t* playlist, const std::vector<pl_item_t*>& dragged) {
  pl_item_t* root = filesys_t::inst()->pl_root;
  for (pl_item_t* item : dragged) {
    bool window_child = false;
    if (root)
      for (pl_item_t* temp : root->temp) window_child = window_child || temp == item;
    if (item->is_root || window_child || item == playlist || item->parent == playlist) return 0;
    if (item->parent && item->parent->is_path_assign) return DROPEFFECT_LINK;
  }
  return PL_EFFECT_PLAYLIST;
}

// Whether the shell calls a plain item read-only (the file system keeps fewer attribute bits).
bool shell_read_only(filesys_t* fs, path_t* target) {
  if (target->is_pl_item || target->kind != 0 || target->container_len) return false;
  const ITEMIDLIST* child = nullptr;
  com_ptr_t<IShellFolder> parent = fs->bind_parent_sf_real(target, &child);
  if (!parent || !child) return false;
  SFGAOF attributes = SFGAO_READONLY;
  return SUCCEEDED(parent->GetAttributesOf(1, &child, &attributes)) && (attributes & SFGAO_READONLY);
}

}  // namespace

void drop_target_t::get_format() {
  drop_idls.clear();
  drop_paths.clear();
  format = 0;
  if (!data_object) return;
  FORMATETC hdrop = hglobal_format(CF_HDROP), descriptors = hglobal_format(cf_file_group_descriptor);
  if (drop_virtual_data_object) {
    if (data_object->QueryGetData(&descriptors) == S_OK) {
      format = cf_file_group_descriptor;
      get_drop_idls();
    } else if (data_object->QueryGetData(&hdrop) == S_OK) {
      format = CF_HDROP;
    }
    return;
  }
  if (data_object->QueryGetData(&hdrop) == S_OK) {
    format = CF_HDROP;
    if (get_drop_paths()) {
      set_is_short_cut_effect();
      return;
    }
  }
  if (data_object->QueryGetData(&descriptors) == S_OK) {
    format = cf_file_group_descriptor;
    get_drop_idls();
  } else {
    format = 0;
  }
}

bool drop_target_t::get_drop_paths() {
  // Read afresh: a second read must not list every file twice (it would be copied twice).
  drop_paths.clear();
  FORMATETC f = hglobal_format(CF_HDROP);
  STGMEDIUM medium = {};
  if (!data_object || FAILED(data_object->GetData(&f, &medium))) return false;
  bool read = false;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    HDROP drop = static_cast<HDROP>(medium.hGlobal);
    UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
      std::wstring name(length + 1, L'\0');
      ::DragQueryFileW(drop, i, name.data(), length + 1);
      name.resize(length);
      drop_paths.push_back(name);
    }
    read = count > 0;
  }
  ::ReleaseStgMedium(&medium);
  return read;
}

bool drop_target_t::get_drop_idls() {
  FORMATETC f = hglobal_format(cf_shell_idlist_array);
  STGMEDIUM medium = {};
  if (!data_object || FAILED(data_object->GetData(&f, &medium))) return false;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    size_t size = ::GlobalSize(medium.hGlobal);
    const BYTE* block = static_cast<const BYTE*>(::GlobalLock(medium.hGlobal));
    // The count and every offset must lie inside the block, and each list must end inside it.
    UINT count = block && size >= sizeof(UINT) ? *reinterpret_cast<const UINT*>(block) : 0;
    if (block && size >= sizeof(UINT) && count < (size / sizeof(UINT)) - 1) {
      const UINT* offsets = reinterpret_cast<const UINT*>(block) + 1;
      size_t parent_end = idlist_end(block, size, offsets[0]);
      if (parent_end) {
        const ITEMIDLIST* parent = reinterpret_cast<const ITEMIDLIST*>(block + offsets[0]);
        for (UINT i = 1; i <= count; ++i) {
          if (!idlist_end(block, size, offsets[i])) break;
          const ITEMIDLIST* item = reinterpret_cast<const ITEMIDLIST*>(block + offsets[i]);
          co_idlist_ptr_t joined(::ILCombine(parent, item));
          if (joined) drop_idls.emplace_back(clone_idlist(joined.get()));
        }
      }
    }
    if (block) ::GlobalUnlock(medium.hGlobal);
  }
  ::ReleaseStgMedium(&medium);
  return true;
}

void drop_target_t::set_is_short_cut_effect() {
  is_short_cut_effect = false;
  filesys_t* fs = filesys_t::inst();
  int idx = fs->get_known_folder_idx(FOLDERID_ComputerFolder);
  const ITEMIDLIST* computer = idx >= 0 ? fs->known_folder_idls[idx] : nullptr;
  if (!computer) return;
  IShellFolder* desktop = filesys_t::tls_t::inst()->desktop.get();
  for (const std::wstring& text : drop_paths) {
    ITEMIDLIST* parsed = nullptr;
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(text.c_str()), nullptr, &parsed,
                                         nullptr)) ||
        !parsed)
      continue;
    co_idlist_ptr_t owned(parsed);
    if (::ILIsEqual(parsed, computer)) {
      is_short_cut_effect = true;
      return;
    }
  }
}

DWORD drop_target_t::get_effect(int x, int y, path_t*& hit, DWORD keys) {
  hit = client->dt_hit_test(x, y);
  if (!hit) return 0;
  filesys_t* fs = filesys_t::inst();
  path_t target(*hit);
  if (target.is_pl_item) {
    lock_t l(fs->cs);
    pl_item_t* node = target.pl_item;
    if (!node) return 0;
    if (!node->is_path_assign) {
      if (!drop_data_object || !drop_data_object->is_pl_items) return DROPEFFECT_LINK;
      return playlist_effect(node, drop_data_object->pl_items);
    }
    target = path_t(node->path);
  }
  uint32_t attributes = fs->get_attributes_of(&target);
  if (attributes & SFGAO_LINK) {
    path_t link_target;
    if (fs->expand_link(&link_target, &target)) attributes = fs->get_attributes_of(&link_target);
  }
  std::wstring real = fs->get_real_path(&target);
  if (real.empty()) return 0;
  if (is_exe(&target)) return DROPEFFECT_LINK;
  if ((attributes & SFGAO_READONLY) || shell_read_only(fs, &target)) return 0;
  if (target.container_len) return 0;
  if (!target.is_folder()) return 0;
  if (drop_data_object && !drop_data_object->paths.empty() && drop_data_object->paths[0]->kind == 2)
    return DROPEFFECT_LINK;
  const bool alt = key_down(VK_MENU);
  if (format == cf_file_group_descriptor) {
    if (alt || !drop_virtual_data_object) return DROPEFFECT_LINK;
    return DROPEFFECT_COPY | DROPEFFECT_LINK;
  }
  if (format != CF_HDROP) return 0;
  const bool ctrl = key_down(VK_CONTROL), shift = key_down(VK_SHIFT);
  if (drop_paths.empty()) return 0;
  if (is_same_path(real.c_str()) || is_same_path(&target)) return 0;
  if (alt || is_short_cut_effect) return DROPEFFECT_LINK;
  if ((is_same_dir(real.c_str()) || is_same_dir(&target)) && !ctrl) return 0;
  const DWORD right_drag = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  if (!is_same_drive(real.c_str())) {
    if (keys & MK_RBUTTON) return right_drag;
    if (ctrl) return DROPEFFECT_COPY;
    if (shift) return DROPEFFECT_MOVE;
    return DROPEFFECT_COPY;
  }
  if (keys & MK_RBUTTON) return right_drag;
  if (ctrl) return DROPEFFECT_COPY;
  return DROPEFFECT_MOVE;
}

DWORD drop_target_t::get_effect(DWORD desired, DWORD allowed) const {
  DWORD m = desired & allowed;
  bool copy_or_move = !drop_data_object || !drop_data_object->link_only;
  if ((m & DROPEFFECT_MOVE) && copy_or_move) return DROPEFFECT_MOVE;
  if ((m & DROPEFFECT_COPY) && copy_or_move) return DROPEFFECT_COPY;
  if (m & DROPEFFECT_LINK) return DROPEFFECT_LINK;
  if (m & PL_EFFECT_PLAYLIST) return PL_EFFECT_PLAYLIST;
  return 0;
}

bool drop_target_t::is_exe(path_t* path) {
  if (path->is_folder()) return false;
  std::wstring name = filesys_t::inst()->get_filename_link(path);
  const wchar_t* ext = ::PathFindExtensionW(name.c_str());
  return ::_wcsicmp(ext, L".exe") == 0 || ::_wcsicmp(ext, L".bat") == 0 || ::_wcsicmp(ext, L".com") == 0;
}

bool drop_target_t::is_same_path(const wchar_t* real) const {
  for (const std::wstring& p : drop_paths)
    if (::_wcsicmp(p.c_str(), real) == 0) return true;
  return false;
}

bool drop_target_t::is_same_path(path_t* target) const {
  if (!drop_data_object) return false;
  const ITEMIDLIST* list = target->get_idl();
  if (!list) return false;
  for (path_t* p : drop_data_object->paths) {
    const ITEMIDLIST* dragged = p->get_idl();
    if (dragged && ::ILIsEqual(dragged, list)) return true;
  }
  return false;
}

bool drop_target_t::is_same_dir(const wchar_t* real) const {
  for (const std::wstring& p : drop_paths) {
    size_t name_start = static_cast<size_t>(::PathFindFileNameW(p.c_str()) - p.c_str());
    if (name_start == 0) continue;
    if (::_wcsicmp(p.substr(0, name_start - 1).c_str(), real) == 0) return true;
  }
  return false;
}

bool drop_target_t::is_same_dir(path_t* target) const {
  if (!drop_data_object) return false;
  const ITEMIDLIST* list = target->get_idl();
  for (path_t* p : drop_data_object->paths) {
    const ITEMIDLIST* dragged = p->get_idl();
    if (!dragged) return false;
    idlist_ptr_t parent(get_parent_idlist(dragged));
    if (parent && list && ::ILIsEqual(parent.get(), list)) return true;
  }
  return false;
}

bool drop_target_t::is_same_drive(const wchar_t* real) const {
  wint_t drive = std::towupper(real[0]);
  for (const std::wstring& p : drop_paths)
    if (p.empty() || std::towupper(p[0]) != drive) return false;
  return true;
}

}  // namespace g_t
