// The file-list view's OLE drop source: when a drag of its items goes on, drops or is cancelled, and
// its cursor. UI thread, inside DoDragDrop; the count changes atomically.
#pragma once
#include <windows.h>
#include <ole2.h>

#include "panes/filelist/view/filelist_view.h"

namespace g_t {

class filelist_view_t::drop_source_t : public IDropSource {
 public:
  explicit drop_source_t(filelist_view_t* view) : view(view) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // Escape or a second button cancels, releasing both the left and the right button drops; the view is
  // told when the buttons end the drag.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override;
  // The private effect 8 of the toolkit's drop target shows the hand; every other the system's cursors.
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

  filelist_view_t* view;  // null once the view is going
  volatile LONG ref_count = 1;

 private:
  virtual ~drop_source_t() = default;
};

}  // namespace g_t
