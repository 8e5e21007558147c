// The per-thread shell context: the desktop, network servers and Computer folders, the WIC factory and
// the system image lists of one thread, made on its first shell use and released by the thread on its
// way out (leave_thread; the main thread's is left to process exit). The owning thread only.
#include <ole2.h>
#include <shellapi.h>

#include <atomic>

#include "core/base/trace.h"
#include "core/threads/thread_leave.h"
#include "filesys/filesys_t.h"

namespace g_t {

namespace {

// The context lives in a heap block found through a TLS slot: a thread_local object's storage may be
// freed at thread exit before its destructor runs.
DWORD context_slot() {
  static const DWORD slot = ::TlsAlloc();
  return slot;
}

std::atomic<long> contexts_left{0};

// A context still there when the thread ends was not released on the thread's way out. It is left as
// it is: the thread-exit callback runs under the loader lock, where releasing COM objects and leaving
// COM may deadlock.
void NTAPI on_thread_event(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_DETACH && ::TlsGetValue(context_slot())) ++contexts_left;
}

}  // namespace

filesys_t::tls_t* filesys_t::tls_t::inst() {
  DWORD err = ::GetLastError();
  auto* context = static_cast<tls_t*>(::TlsGetValue(context_slot()));
  ::SetLastError(err);
  if (context) return context;
  static const bool leave_step_added = (add_thread_leave_step(release), true);
  (void)leave_step_added;
  context = new tls_t;
  ::TlsSetValue(context_slot(), context);
  return context;
}

void filesys_t::tls_t::release() {
  DWORD err = ::GetLastError();
  auto* context = static_cast<tls_t*>(::TlsGetValue(context_slot()));
  if (context) {
    ::TlsSetValue(context_slot(), nullptr);
    delete context;
  }
  ::SetLastError(err);
}

long filesys_t::tls_t::left_at_thread_exit() { return contexts_left.load(); }

filesys_t::tls_t::tls_t() {
  TRACE_ENTER();
  // A thread that has an apartment keeps it; others join the multithreaded one. Only what succeeded
  // here is undone by the destructor: a thread in a single-threaded apartment refuses the first, one in
  // the multithreaded apartment the second.
  co_result = ::CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE);
  ole_result = ::OleInitialize(nullptr);
  TRACE(SUCCEEDED( ::SHGetDesktopFolder( desktop.put() ) ));
  TRACE(SUCCEEDED( ::SHGetImageList( SHIL_SMALL, __uuidof(IImageList), img_list_small.put_void() ) ));
  TRACE(SUCCEEDED( ::SHGetImageList( SHIL_LARGE, __uuidof(IImageList), img_list_large.put_void() ) ));
  TRACE(SUCCEEDED( ::SHGetImageList( SHIL_EXTRALARGE, __uuidof(IImageList), img_list_ex_la.put_void() ) ));
  TRACE(SUCCEEDED( ::SHGetImageList( SHIL_JUMBO, __uuidof(IImageList), img_list_jumbo.put_void() ) ));
  network_folder.attach(network_shell_folder_t::create());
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
  network_folder.reset();
  img_list_small.reset();
  img_list_large.reset();
  img_list_ex_la.reset();
  img_list_jumbo.reset();
  if (SUCCEEDED(ole_result)) ::OleUninitialize();
  if (SUCCEEDED(co_result)) ::CoUninitialize();
}

}  // namespace g_t

// Thread-exit notification through the image's TLS callback list (the loader calls it for every thread).
extern "C" {
extern const IMAGE_TLS_DIRECTORY _tls_used;
__attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK velkin_shell_context_tls_callback =
    g_t::on_thread_event;
}
static const void* const force_shell_context_tls_directory __attribute__((used)) = &_tls_used;
