// The file-list view's drop source. UI thread.
#include "panes/filelist/input/filelist_drop_source.h"
#include "core/async/message_loop.h"

namespace g_t {

HRESULT filelist_view_t::drop_source_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDropSource) {
    *out = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG filelist_view_t::drop_source_t::AddRef() { return ::InterlockedIncrement(&ref_count); }

ULONG filelist_view_t::drop_source_t::Release() {
  LONG left = ::InterlockedDecrement(&ref_count);
  if (left == 0) delete this;
  return left;
}

HRESULT filelist_view_t::drop_source_t::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
  return com_call_for_loop([&]() -> HRESULT {
    if (escape_pressed) return DRAGDROP_S_CANCEL;
    int buttons = ((key_state & MK_LBUTTON) ? 1 : 0) + ((key_state & MK_RBUTTON) ? 1 : 0) +
                  ((key_state & MK_MBUTTON) ? 1 : 0);
    if (buttons >= 2) {
      if (view) view->end_drag_and_drop_source(true);
      return DRAGDROP_S_CANCEL;
    }
    if (!(key_state & (MK_LBUTTON | MK_RBUTTON))) {
      if (view) view->end_drag_and_drop_source(false);
      return DRAGDROP_S_DROP;
    }
    return S_OK;
  }, DRAGDROP_S_CANCEL);
}

HRESULT filelist_view_t::drop_source_t::GiveFeedback(DWORD effect) {
  if (effect == 8) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return S_OK;
  }
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

}  // namespace g_t
