// Making, holding and releasing a file-list item. Any thread for the holds; UI thread for textures.
#include "panes/filelist/view/filelist_item.h"

#include <shlwapi.h>

#include "filesys/filesys_t.h"

namespace g_t {

// The item's path is the parent's path text plus the last part of the shell item's path, so it
// stays below the parent as shown.
filelist_view_t::item_t* filelist_view_t::item_t::create(const ITEMIDLIST* idl, path_t* parent) {
  wchar_t fs[512] = {};
  if (!idl || !::SHGetPathFromIDListEx(idl, fs, 512, GPFIDL_DEFAULT) || !fs[0]) return nullptr;
  size_t len = wcslen(fs);
  // A drive root comes as "D:\"; without the backslash its last part is "D:", and the joined text
  // doesn't end in a backslash.
  if (len > 0 && fs[len - 1] == L'\\') fs[--len] = 0;
  std::wstring text = parent->path.c_str();
  if (!text.empty()) text += L"\\";
  text += ::PathFindFileNameW(fs);
  item_t* item = new item_t();
  if (!filesys_t::inst()->make_path(item->path, text.c_str())) {
    item->release();
    return nullptr;
  }
  return item;
}

filelist_view_t::item_t::~item_t() {
  thumb.release();
  name_tex.release();
  folder_tex.release();
}

void filelist_view_t::item_t::release() {
  // The list's own hold is the count 0. With one add_use the count is 1, the first release gives 0
  // and the second -1, which destroys the item.
  if (::InterlockedDecrement(&use_count) < 0) delete this;
}

void filelist_view_t::item_t::drop_from_list() {
  reset_textures();
  icon.reset();
  release();
}

void filelist_view_t::item_t::reset_textures() {
  name_tex.release();
  name_srv.reset();
  folder_tex.release();
  folder_srv.reset();
  thumb_srv.reset();
}

void filelist_view_t::item_t::release_bitmaps() {
  name_tex.release();
  folder_tex.release();
  thumb.release();
  // Size and claim go back to 0 along with the bitmap they describe.
  thumb_loaded_size = 0;
  thumb_claim = 0;
}

void filelist_view_t::item_t::release_gpu() {
  thumb_srv.reset();
  name_srv.reset();
  folder_srv.reset();
  thumb_srv_size = 0;
}

void filelist_view_t::item_t::release_icon() {
  icon.reset();
  icon_size = 0;
}

}  // namespace g_t
