// The IUnknown of the program's own COM objects that have one interface (the drop sources and drop
// targets): the count, the query for IUnknown and `Interface`, and deletion at the last Release. Any
// thread; the count changes atomically.
#pragma once
#include <unknwn.h>

namespace g_t {

template <class Interface>
class com_object_t : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == __uuidof(Interface)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&ref_count)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = ::InterlockedDecrement(&ref_count);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

  volatile LONG ref_count = 1;

 protected:
  com_object_t() = default;
  // Only Release deletes the object.
  virtual ~com_object_t() = default;
};

}  // namespace g_t
