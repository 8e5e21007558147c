// The file-list view's drop source. UI thread.
#include "panes/filelist/input/filelist_drop_source.h"
#include "core/async/message_loop.h"
#include "ui/dnd/drop_source_rules.h"

namespace g_t {

HRESULT filelist_view_t::drop_source_t::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
  return com_call_for_loop([&]() -> HRESULT {
    const HRESULT result = drop_source_continue(escape_pressed, key_state);
    if (view && !escape_pressed && result != S_OK) view->end_drag_and_drop_source(result == DRAGDROP_S_CANCEL);
    return result;
  }, DRAGDROP_S_CANCEL);
}

}  // namespace g_t
