// The factory of data objects: the shell's object for plain items, virtual files for archive members,
// a bare object for saved searches and mixed selections, the playlist's object for its entries. UI
// thread, not holding the file system's lock (folders inside archives are listed).
#include <windows.h>
#include <shlwapi.h>
#include <shlobj.h>

#include <cwchar>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/base/thread_record.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/virtual_data_object.h"

namespace g_t {

namespace {

struct survey_t {
  int pl_entries = 0, members = 0, searches = 0;
  bool one_parent = true;  // plain file-system items of one folder
};

survey_t survey(filesys_t* fs, path_t** items, int count) {
  survey_t s;
  std::wstring first_parent;
  for (int i = 0; i < count; ++i) {
    path_t* item = items[i];
    if (item->is_pl_item) {
      ++s.pl_entries;
    } else if (item->is_archive_member()) {
      ++s.members;
    } else if (item->kind == 2) {
      ++s.searches;
    }
    if (!s.one_parent || s.pl_entries || s.members) continue;
    std::wstring real = fs->get_real_path(item);
    if (real.empty()) {
      s.one_parent = false;
      continue;
    }
    std::wstring parent = filesys_t::get_parent_path(real.c_str());
    if (i == 0) {
      first_parent = parent;
    } else if (::_wcsicmp(parent.c_str(), first_parent.c_str()) != 0) {
      s.one_parent = false;
    }
  }
  return s;
}

data_object_base_t* from_pl_entries(filesys_t* fs, path_t** items, int count, DWORD* effects) {
  std::vector<pl_item_t*> nodes;
  {
    lock_t l(fs->cs);
    for (int i = 0; i < count; ++i) {
      if (pl_item_t* node = items[i]->pl_item) {
        node->ref_count.fetch_add(1);
        nodes.push_back(node);
      }
    }
  }
  if (nodes.empty()) return nullptr;
  // The playlist's factory may list folders of archives, which must not happen inside the lock.
  data_object_base_t* object = pl_item_t::create_data_object(nodes.data(), static_cast<int>(nodes.size()), effects);
  lock_t l(fs->cs);
  for (pl_item_t* node : nodes) node->release();
  return object;
}

data_object_base_t* from_members(path_t** items, int count, DWORD* effects) {
  virtual_data_object_t* object = new virtual_data_object_t();
  object->wid = g_wid;
  for (int i = 0; i < count; ++i) {
    const wchar_t* text = items[i]->path.c_str();
    object->add_file(items[i], static_cast<int>(filesys_t::find_last_name(text) - text));
    object->paths.push_back(new path_t(*items[i]));
  }
  if (object->paths.empty() || object->files.empty()) {
    object->Release();
    return nullptr;
  }
  *effects = DROPEFFECT_SCROLL | DROPEFFECT_COPY | DROPEFFECT_LINK;
  return object;
}

data_object_base_t* from_shell(filesys_t* fs, path_t** items, int count, bool one_parent, DWORD* effects) {
  com_ptr_t<IShellFolder> folder;
  std::vector<const ITEMIDLIST*> children;
  if (one_parent) {
    const ITEMIDLIST* child = nullptr;
    folder = fs->bind_parent_sf_real(items[0], &child);
    if (!folder) return nullptr;
    for (int i = 0; i < count; ++i) {
      const ITEMIDLIST* list = items[i]->get_idl();
      if (!list) return nullptr;
      children.push_back(::ILFindLastID(list));
    }
  } else {
    folder = filesys_t::tls_t::inst()->desktop;
    for (int i = 0; i < count; ++i) {
      const ITEMIDLIST* list = items[i]->get_idl();
      if (!list) return nullptr;
      children.push_back(list);
    }
  }
  com_ptr_t<IDataObject> inner;
  if (FAILED(folder->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(), IID_IDataObject,
                                   nullptr, inner.put_void())) ||
      !inner)
    return nullptr;  // no object of the shell: nothing to wrap, nothing to drag
  data_object_t* object = new data_object_t(inner.detach());
  for (int i = 0; i < count; ++i) object->paths.push_back(new path_t(*items[i]));
  *effects = DROPEFFECT_SCROLL | DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  return object;
}

}  // namespace

data_object_base_t* data_object_base_t::create_data_object(path_t** items, int count, DWORD* effects) {
  if (count <= 0) return nullptr;
  filesys_t* fs = filesys_t::inst();
  survey_t s = survey(fs, items, count);
  bool mixed = (s.searches && s.members) || (s.pl_entries && s.pl_entries != count) ||
               (s.members && s.members != count) || (s.searches && s.searches != count);
  if (mixed) return new data_object_base_t();
  if (s.pl_entries) return from_pl_entries(fs, items, count, effects);
  if (s.searches) {
    data_object_base_t* object = new data_object_base_t();
    object->wid = g_wid;
    for (int i = 0; i < count; ++i) object->paths.push_back(new path_t(*items[i]));
    *effects = DROPEFFECT_LINK;
    return object;
  }
  if (s.members) return from_members(items, count, effects);
  return from_shell(fs, items, count, s.one_parent, effects);
}

}  // namespace g_t
