// The drop source of the panes' drags: when a drag goes on, drops or ends, and its cursors. UI thread;
// the count changes atomically.
#include "ui/dnd/data_object.h"
#include "ui/dnd/drop_source_rules.h"
#include "ui/dnd/statusbar.h"

namespace g_t {

HRESULT statusbar_t::drop_source_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDropSource) {
    *out = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG statusbar_t::drop_source_t::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&ref_count)); }

ULONG statusbar_t::drop_source_t::Release() {
  LONG count = ::InterlockedDecrement(&ref_count);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT statusbar_t::drop_source_t::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
  return drop_source_continue(escape_pressed, key_state);
}

HRESULT statusbar_t::drop_source_t::GiveFeedback(DWORD effect) { return drop_source_feedback(effect); }

}  // namespace g_t
