// The per-thread shell context: the desktop and Computer folders, the WIC factory and the system image
// lists of one thread, made on its first shell use and released when it ends. The owning thread only.
#include <ole2.h>
#include <shellapi.h>

#include "core/base/trace.h"
#include "filesys/filesys_t.h"

namespace g_t {

filesys_t::tls_t* filesys_t::tls_t::inst() {
  thread_local tls_t context;
  return &context;
}

filesys_t::tls_t::tls_t() {
  TRACE_ENTER();
  // A thread that has an apartment keeps it; others join the multithreaded one.
  ::CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE);
  ::OleInitialize(nullptr);
  TRACE(SUCCEEDED( ::SHGetDesktopFolder( desktop.put() ) ));
  TRACE(SUCCEEDED( ::SHGetImageList( SHIL_SMALL, __uuidof(IImageList), img_list_small.put_void() ) ));
  TRACE(SUCCEEDED( ::SHGetImageList( SHIL_LARGE, __uuidof(IImageList), img_list_large.put_void() ) ));
  TRACE(SUCCEEDED( ::SHGetImageList( SHIL_EXTRALARGE, __uuidof(IImageList), img_list_ex_la.put_void() ) ));
  TRACE(SUCCEEDED( ::SHGetImageList( SHIL_JUMBO, __uuidof(IImageList), img_list_jumbo.put_void() ) ));
  TRACE(SUCCEEDED( ::CoCreateInstance( CLSID_WICImagingFactory2, nullptr, CLSCTX_ALL, IID_IWICImagingFactory, wic_factory.put_void() ) ));
  ITEMIDLIST* computer = nullptr;
  TRACE(SUCCEEDED( ::SHGetKnownFolderIDList( FOLDERID_ComputerFolder, 0, nullptr, &computer ) ));
  HRESULT bound = desktop->BindToObject(computer, nullptr, IID_IShellFolder, co_sf.put_void());
  ::CoTaskMemFree(computer);
  TRACE(SUCCEEDED( bound ));
}

filesys_t::tls_t::~tls_t() {
  desktop.reset();
  co_sf.reset();
  wic_factory.reset();
  img_list_small.reset();
  img_list_large.reset();
  img_list_ex_la.reset();
  img_list_jumbo.reset();
  ::OleUninitialize();
  ::CoUninitialize();
}

}  // namespace g_t
