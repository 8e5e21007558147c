// The viewer view as a drop target and a drag source. Dropped files, folders and playlist entries are
// shown as a set of paths; the target only ever reports link or none. UI thread (OLE's drag loop).
#pragma once
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "core/base/com_object.h"
#include "ui/dnd/drop_source_base.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

class data_object_base_t;
class virtual_data_object_t;

class viewer_view_t::drop_target_t : public com_object_t<IDropTarget> {
 public:
  explicit drop_target_t(viewer_view_t* view);

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD key_state, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD key_state, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD key_state, POINTL point, DWORD* effect) override;

  // The format the drop is taken in: CF_HDROP, the virtual-file format, or 0.
  void get_format();
  // DROPEFFECT_LINK or DROPEFFECT_NONE for the drag as it stands.
  DWORD get_effect() const;
  // The CF_HDROP file names in their order; false when there are none.
  bool get_drop_paths();

  viewer_view_t* view;
  POINT point = {};
  CLIPFORMAT virtual_file_format;
  data_object_base_t* program_data = nullptr;          // counted
  virtual_data_object_t* program_virtual = nullptr;   // counted
  IDataObject* data = nullptr;                         // not counted
  std::vector<std::wstring> drop_paths;
  CLIPFORMAT format = 0;

 private:
  ~drop_target_t() override;
  void release_program_objects();
  void to_client(POINTL screen);
};

class viewer_view_t::drop_source_t : public drop_source_base_t {
 public:
  explicit drop_source_t(viewer_view_t* view) : view(view) {}

  viewer_view_t* view;

 private:
  ~drop_source_t() override = default;
};

}  // namespace g_t
