// The wrapper around the shell's data object of plain items: the program's own identifier and
// interfaces first, everything else the inner object's, and the inner object's reference count.
// UI thread.
#include "ui/dnd/data_object.h"

namespace g_t {

data_object_t::data_object_t(IDataObject* inner) : inner(inner) {}

HRESULT data_object_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (SUCCEEDED(data_object_base_t::QueryInterface(riid, out))) return S_OK;
  if (SUCCEEDED(inner->QueryInterface(riid, out))) return S_OK;
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG data_object_t::AddRef() { return inner->AddRef(); }

ULONG data_object_t::Release() {
  ULONG count = inner->Release();
  if (count == 0) delete this;
  return count;
}

HRESULT data_object_t::GetData(FORMATETC* format, STGMEDIUM* medium) { return inner->GetData(format, medium); }
HRESULT data_object_t::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
  return inner->GetDataHere(format, medium);
}
HRESULT data_object_t::QueryGetData(FORMATETC* format) { return inner->QueryGetData(format); }
HRESULT data_object_t::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
  return inner->GetCanonicalFormatEtc(in, out);
}
HRESULT data_object_t::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  return inner->SetData(format, medium, release);
}
HRESULT data_object_t::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  return inner->EnumFormatEtc(direction, out);
}
HRESULT data_object_t::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) {
  return inner->DAdvise(format, flags, sink, connection);
}
HRESULT data_object_t::DUnadvise(DWORD connection) { return inner->DUnadvise(connection); }
HRESULT data_object_t::EnumDAdvise(IEnumSTATDATA** out) { return inner->EnumDAdvise(out); }

}  // namespace g_t
