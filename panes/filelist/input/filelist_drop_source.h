// The file-list view's OLE drop source: when a drag of its items goes on, drops or is cancelled, and
// its cursor. UI thread, inside DoDragDrop; the count changes atomically.
#pragma once
#include <windows.h>
#include <ole2.h>

#include "panes/filelist/view/filelist_view.h"
#include "ui/dnd/drop_source_base.h"

namespace g_t {

class filelist_view_t::drop_source_t : public drop_source_base_t {
 public:
  explicit drop_source_t(filelist_view_t* view) : view(view) {}
  // Escape or a second button cancels, releasing both the left and the right button drops; the view is
  // told when the buttons end the drag.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override;

  filelist_view_t* view;  // null once the view is going

 private:
  ~drop_source_t() override = default;
};

}  // namespace g_t
