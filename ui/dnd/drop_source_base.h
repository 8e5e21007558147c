// The IDropSource every drag of the program starts with (the status bar's, the folder tree's, the file
// list's, the playlist's, the player's and the viewer's): the drag rules of drop_source_rules.h on the
// common IUnknown. A view's drop source derives from it to keep its view, and overrides
// QueryContinueDrag where the end of its drag has work of its own. UI thread (OLE calls it there); the
// count changes atomically.
#pragma once
#include <windows.h>
#include <ole2.h>

#include "core/base/com_object.h"

namespace g_t {

class drop_source_base_t : public com_object_t<IDropSource> {
 public:
  // Escape, or two or more of the left, right and middle buttons: cancel; the left or the right button
  // alone: go on; neither: drop.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override;
  // The playlist move shows the hand; every other effect the system's cursors.
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

 protected:
  drop_source_base_t() = default;
  ~drop_source_base_t() override = default;
};

}  // namespace g_t
