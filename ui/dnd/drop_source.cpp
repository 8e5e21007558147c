// The drop source the program's drags share: when a drag goes on, drops or ends, and its cursors. UI
// thread.
#include "ui/dnd/drop_source_base.h"

#include "ui/dnd/drop_source_rules.h"

namespace g_t {

HRESULT drop_source_base_t::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
  return drop_source_continue(escape_pressed, key_state);
}

HRESULT drop_source_base_t::GiveFeedback(DWORD effect) { return drop_source_feedback(effect); }

}  // namespace g_t
