// The drop source the program's drags share: when a drag goes on, drops or ends, and its cursors. UI
// thread; the count changes atomically.
#include "ui/dnd/drop_source_base.h"

#include "ui/dnd/drop_source_rules.h"

namespace g_t {

HRESULT drop_source_base_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDropSource) {
    *out = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG drop_source_base_t::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&ref_count)); }

ULONG drop_source_base_t::Release() {
  const LONG count = ::InterlockedDecrement(&ref_count);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT drop_source_base_t::QueryContinueDrag(BOOL escape_pressed, DWORD key_state) {
  return drop_source_continue(escape_pressed, key_state);
}

HRESULT drop_source_base_t::GiveFeedback(DWORD effect) { return drop_source_feedback(effect); }

}  // namespace g_t
