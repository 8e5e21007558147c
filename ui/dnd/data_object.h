// The program's own OLE data objects for drags out of its views and for the clipboard: the base object
// (its own format enumerator and asynchronous-transfer interface, carrying the dragged items), the
// wrapper around the shell's data object, and the factory that picks the right one for a selection.
// Made and used on the UI thread; reference counts and the transfer count change atomically.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shldisp.h>

#include <vector>

namespace g_t {

struct path_t;
struct pl_item_t;

// Every data_object_base_t answers QueryInterface for this identifier with itself, so that the
// program's drop targets recognise their own objects.
// {60086133-1522-4C7A-9CE5-F773893DA024}
inline constexpr GUID IID_data_object_base = {
    0x60086133, 0x1522, 0x4C7A, {0x9C, 0xE5, 0xF7, 0x73, 0x89, 0x3D, 0xA0, 0x24}};

// The playlist move: moving entries within the playlist tree, beside COPY 1, MOVE 2 and LINK 4. Only
// playlist data objects allow it.
constexpr DWORD PL_EFFECT_PLAYLIST = 8;

class data_object_base_t : public IDataObject, public IEnumFORMATETC, public IDataObjectAsyncCapability {
 public:
  // The object for dragging or copying `items` (one reference for the caller), or null when none can be
  // made; writes the effects DoDragDrop may allow into `effects` (left alone for a mixed selection).
  static data_object_base_t* create_data_object(path_t** items, int count, DWORD* effects);

  // An empty object: no formats, no items, window -1, all flags clear.
  data_object_base_t();
  data_object_base_t(const data_object_base_t&) = delete;
  data_object_base_t& operator=(const data_object_base_t&) = delete;

  // IUnknown, shared by the three interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDataObject: the base offers formats only through QueryGetData and the enumerator.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;
  // IEnumFORMATETC: one format per Next, whatever count is asked.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* out, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;
  // IDataObjectAsyncCapability: always asynchronous; a running transfer is counted in async_count.
  HRESULT STDMETHODCALLTYPE SetAsyncMode(BOOL async) override;
  HRESULT STDMETHODCALLTYPE GetAsyncMode(BOOL* async) override;
  HRESULT STDMETHODCALLTYPE StartOperation(IBindCtx* context) override;
  HRESULT STDMETHODCALLTYPE InOperation(BOOL* in_operation) override;
  HRESULT STDMETHODCALLTYPE EndOperation(HRESULT result, IBindCtx* context, DWORD effects) override;

  void async_count_inc();
  void async_count_dec();

  volatile LONG ref_count = 1;
  std::vector<FORMATETC> formats;  // in enumeration order
  int enum_pos = 0;
  int wid = -1;                        // the window whose view made the object; -1 when not set
  std::vector<pl_item_t*> pl_items;    // the dragged playlist items, one reference each
  std::vector<path_t*> paths;          // owned copies of the dragged items
  bool is_pl_items = false;
  bool link_only = false;  // the program's own drop targets offer neither MOVE nor COPY
  bool is_async = false;
  bool in_async = false;   // counted in async_count

 protected:
  // Releases the playlist items and the paths under the file system's lock, and the transfer count.
  virtual ~data_object_base_t();
};

// The shell's data object of plain items, carrying the items as well. It has no count of its own:
// AddRef and Release are the inner object's, and the wrapper goes when the inner count reaches 0.
class data_object_t : public data_object_base_t {
 public:
  // Takes over the caller's reference to `inner`.
  explicit data_object_t(IDataObject* inner);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

  IDataObject* inner;

 private:
  ~data_object_t() override = default;
};

}  // namespace g_t
