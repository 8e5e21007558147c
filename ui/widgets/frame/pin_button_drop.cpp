// The pin button's drop target: a drag that reaches the button opens its pane, and is never dropped on
// the button itself. UI thread (OLE calls it there); the count changes atomically.
#include <windowsx.h>

#include "core/async/message_hook.h"
#include "core/async/wid_scope.h"
#include "ui/widgets/frame/pin_button.h"
#include "core/async/message_loop.h"

namespace g_t {

HRESULT pin_button_t::drop_target_t::DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(owner->wid);
    owner->mw->set_dragging(true);
    if (effect) *effect = DROPEFFECT_NONE;
    owner->send_command(pin_hover_command);
    return S_OK;
  });
}

HRESULT pin_button_t::drop_target_t::DragOver(DWORD, POINTL, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(owner->wid);
    owner->mw->set_dragging(true);
    if (effect) *effect = DROPEFFECT_NONE;
    message_hook_mgr_t::inst()->send_mouse_move(owner->handle.get());
    return S_OK;
  });
}

HRESULT pin_button_t::drop_target_t::DragLeave() {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(owner->wid);
    owner->mw->set_dragging(false);
    return S_OK;
  });
}

HRESULT pin_button_t::drop_target_t::Drop(IDataObject*, DWORD, POINTL, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(owner->wid);
    owner->mw->set_dragging(false);
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  });
}

}  // namespace g_t
