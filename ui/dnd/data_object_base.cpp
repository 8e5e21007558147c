// The base data object: reference count, formats and their enumerator, the asynchronous-transfer
// interface and the items it carries. UI thread; the counts change atomically.
#include "ui/dnd/data_object.h"

#include "core/base/cs.h"
#include "core/threads/async_count.h"
#include "filesys/paths/path_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

data_object_base_t::data_object_base_t() = default;

data_object_base_t::~data_object_base_t() {
  lock_t l(cs_t::inst());
  for (pl_item_t* item : pl_items) item->release();
  for (path_t* path : paths) delete path;
  async_count_dec();
}

HRESULT data_object_base_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IDataObject || riid == IID_data_object_base || riid == IID_IUnknown) {
    *out = static_cast<IDataObject*>(this);
  } else if (riid == IID_IEnumFORMATETC) {
    *out = static_cast<IEnumFORMATETC*>(this);
  } else if (riid == IID_IDataObjectAsyncCapability) {
    *out = static_cast<IDataObjectAsyncCapability*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG data_object_base_t::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&ref_count)); }

ULONG data_object_base_t::Release() {
  LONG count = ::InterlockedDecrement(&ref_count);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT data_object_base_t::GetData(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
HRESULT data_object_base_t::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT data_object_base_t::QueryGetData(FORMATETC* format) {
  if (!format) return E_INVALIDARG;
  for (const FORMATETC& f : formats)
    if (f.cfFormat == format->cfFormat) return S_OK;
  return E_FAIL;
}

HRESULT data_object_base_t::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
HRESULT data_object_base_t::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT data_object_base_t::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (direction == DATADIR_GET) return QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(out));
  if (direction == DATADIR_SET) return E_NOTIMPL;
  return E_INVALIDARG;
}

HRESULT data_object_base_t::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT data_object_base_t::DUnadvise(DWORD) { return E_NOTIMPL; }
HRESULT data_object_base_t::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

HRESULT data_object_base_t::Next(ULONG, FORMATETC* out, ULONG* fetched) {
  if (enum_pos < static_cast<int>(formats.size()) && out) {
    out[0] = formats[enum_pos++];
    if (fetched) *fetched = 1;
    return S_OK;
  }
  if (fetched) *fetched = 0;
  return S_FALSE;
}

HRESULT data_object_base_t::Skip(ULONG) { return E_NOTIMPL; }

HRESULT data_object_base_t::Reset() {
  enum_pos = 0;
  return S_OK;
}

HRESULT data_object_base_t::Clone(IEnumFORMATETC**) { return E_NOTIMPL; }

HRESULT data_object_base_t::SetAsyncMode(BOOL) { return S_OK; }

HRESULT data_object_base_t::GetAsyncMode(BOOL* async) {
  if (async) *async = TRUE;
  return S_OK;
}

HRESULT data_object_base_t::StartOperation(IBindCtx*) {
  async_count_inc();
  return S_OK;
}

HRESULT data_object_base_t::InOperation(BOOL* in_operation) {
  if (in_operation) *in_operation = TRUE;
  return S_OK;
}

HRESULT data_object_base_t::EndOperation(HRESULT, IBindCtx*, DWORD) {
  async_count_dec();
  return S_OK;
}

void data_object_base_t::async_count_inc() {
  // A second start of the same object must not be counted twice: one end clears it.
  if (is_async && !in_async) {
    in_async = true;
    ++async_count;
  }
}

void data_object_base_t::async_count_dec() {
  if (in_async) {
    in_async = false;
    --async_count;
  }
}

}  // namespace g_t
