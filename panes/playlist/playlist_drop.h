// The playlist view's OLE drop source and drop target. The target decides, from the row quarter under
// the cursor and the dragged nodes or paths, whether a drop would copy, move or link, into a folder row
// or between two rows; it tells the view which row or gap to mark and turns a drop into undoable
// playlist edits. UI thread (OLE calls both there); the counts change atomically.
#pragma once
#include <windows.h>
#include <ole2.h>

#include "core/base/com_object.h"
#include "core/base/com_ptr.h"
#include "panes/playlist/playlist_view.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/drop_source_base.h"

namespace g_t {

class playlist_view_t::drop_source_t : public drop_source_base_t {
 public:
  explicit drop_source_t(playlist_view_t* view) : view(view) {}
  // The drop source's rules; a drag that drops or is cancelled ends the view's drag state.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override;

  playlist_view_t* view;

 private:
  ~drop_source_t() override = default;
};

class playlist_view_t::drop_target_t : public com_object_t<IDropTarget> {
 public:
  explicit drop_target_t(playlist_view_t* view) : view(view) {}
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  // COPY when offered with Ctrl down, else LINK, else the playlist move; 0 when none is offered.
  static DWORD get_effect(DWORD candidates, DWORD allowed);
  // The effects a drop at client height `y` could have; marks the target row or gap in the view.
  DWORD hit_effect(int y);

  playlist_view_t* view;
  POINT point = {};
  com_ptr_t<data_object_base_t> own;  // the dragged data when it is one of the program's own
  DWORD key_state = 0;

 private:
  ~drop_target_t() override = default;
  DWORD into_effect(int row);
  DWORD between_effect(int row);
  void set_point(POINTL screen);
  // The playlist edit of a drop with `effect` at the marked row or gap; false when nothing changed.
  bool drop(IDataObject* data, DWORD effect);
};

}  // namespace g_t
