// The shell-undo window and its ExplorerBrowser event sink. UI thread.
#include "core/app/explorer_window.h"

#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "core/base/trace.h"
#include "core/base/window_class.h"

namespace g_t {

HRESULT explorer_window_t::ebe_t::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_FAIL;
  if (riid == IID_IUnknown || riid == IID_IExplorerBrowserEvents) {
    *out = static_cast<IExplorerBrowserEvents*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG explorer_window_t::ebe_t::AddRef() { return ::InterlockedIncrement(&refs); }

ULONG explorer_window_t::ebe_t::Release() {
  LONG left = ::InterlockedDecrement(&refs);
  if (left == 0) delete this;
  return left;
}

HRESULT explorer_window_t::ebe_t::OnNavigationPending(PCIDLIST_ABSOLUTE) { return S_OK; }

HRESULT explorer_window_t::ebe_t::OnViewCreated(IShellView* created) {
  view = created;
  return S_OK;
}

HRESULT explorer_window_t::ebe_t::OnNavigationComplete(PCIDLIST_ABSOLUTE) { return S_OK; }
HRESULT explorer_window_t::ebe_t::OnNavigationFailed(PCIDLIST_ABSOLUTE) { return S_OK; }

explorer_window_t* explorer_window_t::inst() {
  static explorer_window_t window;
  return &window;
}

window_t explorer_window_t::create_window() {
  TRACE_ENTER();
  register_plain_window_class(L"velkin_player_explorer_window_t");
  window_t handle;
  TRACE(handle.reset( ::CreateWindowEx( WS_EX_TOOLWINDOW, L"velkin_player_explorer_window_t", L"velkin_player_explorer_window", WS_POPUP, -10000, -10000, 100, 100, nullptr, nullptr, ::GetModuleHandle( nullptr ), nullptr ) ));
  return handle;
}

explorer_window_t::explorer_window_t() {
  TRACE_ENTER();
  handle_ = create_window();

  IExplorerBrowser* explorer = nullptr;
  TRACE(SUCCEEDED ( ::CoCreateInstance( CLSID_ExplorerBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS( &explorer ) ) ));
  explorer_.attach(explorer);

  // The browser is a convenience for undo: its set-up results are not checked.
  RECT rc = {0, 0, 100, 100};
  FOLDERSETTINGS settings = {static_cast<UINT>(FVM_AUTO), 0};
  explorer_->Initialize(handle_.get(), &rc, &settings);
  events = new ebe_t;
  explorer_->Advise(events, &events->cookie);
  com_ptr_t<IOleWindow> ole_window;
  if (SUCCEEDED(explorer_.query(ole_window))) ole_window->GetWindow(&browser_window);
  PIDLIST_ABSOLUTE desktop = nullptr;
  if (SUCCEEDED(::SHGetKnownFolderIDList(FOLDERID_Desktop, 0, nullptr, &desktop))) {
    explorer_->BrowseToIDList(desktop, SBSP_DEFBROWSER);
    ::CoTaskMemFree(desktop);
  }

  ::SetWindowSubclass(handle_.get(), on_message, 1, 0);
  ::ShowWindow(handle_.get(), SW_SHOW);
}

explorer_window_t::~explorer_window_t() {
  explorer_->Unadvise(events->cookie);
  ::RemoveWindowSubclass(handle_.get(), on_message, 1);
  events->Release();
  explorer_->Destroy();  // the browser's own windows go before its last reference
  explorer_.reset();
  handle_.reset();
}

LRESULT CALLBACK explorer_window_t::on_message(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  return ::DefSubclassProc(h, msg, wp, lp);
}

}  // namespace g_t
