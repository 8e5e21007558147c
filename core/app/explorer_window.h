// The shell-undo window: a hidden off-screen tool window hosting the shell's ExplorerBrowser on the
// desktop, so that the file list can undo and redo shell file operations by sending it Ctrl+Z and
// Ctrl+Y. UI thread.
#pragma once
#include <windows.h>
#include <shobjidl.h>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"

namespace g_t {

class explorer_window_t {
 public:
  // The browser's event sink: keeps the view of the last navigation for TranslateAccelerator.
  struct ebe_t final : IExplorerBrowserEvents {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE OnNavigationPending(PCIDLIST_ABSOLUTE) override;
    HRESULT STDMETHODCALLTYPE OnViewCreated(IShellView* created) override;
    HRESULT STDMETHODCALLTYPE OnNavigationComplete(PCIDLIST_ABSOLUTE) override;
    HRESULT STDMETHODCALLTYPE OnNavigationFailed(PCIDLIST_ABSOLUTE) override;

    LONG refs = 1;
    DWORD cookie = 0;
    IShellView* view = nullptr;  // not referenced: the browser owns it
  };

  static explorer_window_t* inst();  // created on first use

  // The first creation step on its own: the off-screen tool window (fatal when it cannot be made).
  static window_t create_window();

  HWND handle() const { return handle_.get(); }
  HWND browser_window = nullptr;  // the control's own window, which takes the keystrokes
  ebe_t* events = nullptr;

 private:
  explorer_window_t();
  ~explorer_window_t();
  static LRESULT CALLBACK on_message(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  window_t handle_;
  com_ptr_t<IExplorerBrowser> explorer_;
};

}  // namespace g_t
