// The player view's drag and drop: the drop target that plays what is dropped on the view (files from
// other programs, items from the program's panes, one playlist item) and the drop source of a drag of
// the playing entry out of the view. UI thread (OLE calls them there); the counts change atomically.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "core/base/com_object.h"
#include "core/base/com_ptr.h"
#include "player/view/player_view.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/drop_source_base.h"
#include "ui/dnd/virtual_data_object.h"

namespace g_t {

class player_view_t::drop_target_t : public com_object_t<IDropTarget> {
 public:
  explicit drop_target_t(player_view_t* view);
  drop_target_t(const drop_target_t&) = delete;
  drop_target_t& operator=(const drop_target_t&) = delete;

  // Link for the program's own items (one at most when they are playlist items) and for files;
  // nothing for virtual files or several playlist items.
  DWORD get_effect() const;
  // The dropped file list into `drop_paths`, each name whole; false when there is none.
  bool get_drop_paths();

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  player_view_t* view;
  POINT drop_point{};
  CLIPFORMAT cf_file_group_descriptor;
  CLIPFORMAT cf_file_contents;
  com_ptr_t<data_object_base_t> own_data_object;
  com_ptr_t<virtual_data_object_t> own_virtual_data_object;
  IDataObject* data_object = nullptr;  // no reference: valid while the drag lasts
  std::vector<std::wstring> drop_paths;
  CLIPFORMAT drop_format = 0;

 private:
  ~drop_target_t() override = default;
  bool offers(CLIPFORMAT format) const;
  void choose_format();
  void set_point(POINTL point);
  // The drop's work, in an async operation.
  static void drop_async(drop_target_t* self, DWORD effect);
};

class player_view_t::drop_source_t : public drop_source_base_t {
 public:
  explicit drop_source_t(player_view_t* view) : view(view) {}

  player_view_t* view;

 private:
  ~drop_source_t() override = default;
};

}  // namespace g_t
