// One listed item of the file-list view and its holds. Written by the UI thread and, under the view
// lock, by the loaders; the holds change atomically.
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <d3d11.h>

#include <cstdint>
#include <memory>

#include "core/base/com_ptr.h"
#include "core/base/path_wstring.h"
#include "core/threads/memory_mapped_file.h"
#include "filesys/paths/path_t.h"
#include "panes/filelist/view/filelist_view.h"
#include "ui/device/icon.h"

namespace g_t {

struct filelist_view_t::item_t {
  // An item for the shell item `idl` below `parent`; null when it has no file-system path or no path can
  // be made from its text.
  static item_t* create(const ITEMIDLIST* idl, path_t* parent);

  item_t() = default;
  item_t(const item_t&) = delete;
  item_t& operator=(const item_t&) = delete;

  // A hold beyond the list's own, taken under the view lock.
  void add_use() { ::InterlockedIncrement(&use_count); }
  // Drops one hold; whoever leaves the count below zero destroys the item. The texture views must be
  // gone by then when the last hold may be a loader's (`drop_from_list`).
  void release();
  // The list lets go of the item. UI thread: the texture views go here, since the device is
  // single-threaded and a loader may drop the last hold.
  void drop_from_list();
  // The text bitmaps, their textures and the thumbnail's texture (not its bitmap).
  void reset_textures();
  // The thumbnail's texture and bitmap and the icon (budget).
  void release_bitmaps();
  void release_gpu();
  void release_icon();

  path_t path;
  volatile LONG use_count = 0;
  mmf_resource_t thumb;
  com_ptr_t<ID3D11ShaderResourceView> thumb_srv;
  int32_t thumb_loaded_size = 0;
  int32_t thumb_srv_size = 0;
  int32_t thumb_claim = 0;
  uint8_t icon_done = 0;
  std::unique_ptr<icon_t> icon;  // empty: no individual icon
  int32_t icon_index = 0;
  int32_t icon_size = 0;
  int32_t fast_icon_index = 0;
  int32_t overlay = 0;
  uint8_t overlay_done = 0;
  int32_t thumb_srv_w = 0, thumb_srv_h = 0;
  uint8_t thumb_is_new = 0;
  int32_t thumb_w = 0, thumb_h = 0;
  uint8_t selected = 0;
  mmf_resource_t name_tex;
  com_ptr_t<ID3D11ShaderResourceView> name_srv;
  uint8_t name_cut = 0;
  int32_t name_tex_w = 0, name_tex_h = 0;
  int32_t name_width = 0;
  int32_t name_lines = 0;
  path_wstring_t type_name;
  uint64_t created = 0, accessed = 0, written = 0;
  uint64_t size = 0;
  uint8_t info_done = 0;
  uint8_t fast_info_done = 0;
  uint8_t fast_info_tried = 0;
  uint8_t name_clipped = 0, folder_clipped = 0, written_clipped = 0, type_clipped = 0, size_clipped = 0,
          created_clipped = 0;
  mmf_resource_t folder_tex;
  com_ptr_t<ID3D11ShaderResourceView> folder_srv;
  uint8_t folder_cut = 0;
  int32_t folder_tex_w = 0, folder_tex_h = 0;
  int32_t folder_width = 0, written_width = 0, type_width = 0, size_width = 0, created_width = 0;
  int32_t list_pos = 0;
  uint32_t pl_seen = 0;
  uint8_t stale = 0;

 private:
  ~item_t();
};

}  // namespace g_t
