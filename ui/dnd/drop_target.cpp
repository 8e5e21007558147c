// The drop target's COM life and the drag's course: enter, moves, leave. UI thread.
#include "ui/dnd/drop_target.h"

#include "core/async/message_hook.h"
#include "core/async/wid_scope.h"
#include "ui/widgets/pane_host.h"
#include "core/async/message_loop.h"

namespace g_t {

drop_target_t::drop_target_t(client_t* client, pane_host_t* mw, HWND handle)
    : client(client),
      mw(mw),
      handle(handle),
      cf_file_group_descriptor(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_FILEDESCRIPTORW))),
      cf_file_contents(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_FILECONTENTS))),
      cf_shell_idlist_array(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_SHELLIDLIST))) {}

drop_target_t::~drop_target_t() = default;

int drop_target_t::window_index() const { return window_index_of(mw); }

HRESULT drop_target_t::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(window_index());
    data_object = data;
    drop_virtual_data_object.reset();
    drop_data_object.reset();
    if (data) {
      data->QueryInterface(IID_virtual_data_object, drop_virtual_data_object.put_void());
      data->QueryInterface(IID_data_object_base, drop_data_object.put_void());
    }
    get_format();
    // A drop that follows at once without a move still sees the keys it began with.
    key_state = keys;
    path_t* hit = nullptr;
    DWORD desired = get_effect(point.x, point.y, hit, keys);
    DWORD result = get_effect(desired, effect ? *effect : 0);
    if (effect) *effect = result;
    mw->set_dragging(true);
    client->dt_drag_enter(point.x, point.y);
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) {
      POINT p = {point.x, point.y};
      helper->DragEnter(handle, data, &p, result);
    }
    return S_OK;
  });
}

HRESULT drop_target_t::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(window_index());
    path_t* hit = nullptr;
    DWORD desired = get_effect(point.x, point.y, hit, keys);
    DWORD result = get_effect(desired, effect ? *effect : 0);
    if (effect) *effect = result;
    mw->set_dragging(true);
    client->dt_drag_over(point.x, point.y);
    message_hook_mgr_t::inst()->send_mouse_move(mw->get_handle());
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) {
      POINT p = {point.x, point.y};
      helper->DragOver(&p, result);
    }
    key_state = keys;
    return S_OK;
  });
}

HRESULT drop_target_t::DragLeave() {
  return com_call_for_loop([&]() -> HRESULT {
    wid_scope_t scope(window_index());
    drop_data_object.reset();
    drop_virtual_data_object.reset();
    mw->set_dragging(false);
    client->dt_drag_leave();
    if (IDropTargetHelper* helper = mw->get_drop_target_helper()) helper->DragLeave();
    return S_OK;
  });
}

}  // namespace g_t
