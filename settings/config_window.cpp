// The settings window's frame. UI thread.
#include "settings/config_window.h"

#include <commctrl.h>

#include "core/base/trace.h"
#include "ui/device/language.h"
#include "ui/device/step.h"
#include "ui/widgets/window.h"

namespace g_t {

namespace {

config_window_t* g_config_window = nullptr;

}  // namespace

// A window hidden by WM_CLOSE is still returned, since only the destructor clears the pointer.
config_window_t* config_window_t::current() { return g_config_window; }

config_window_t::config_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  toolkit_window_t::register_class(L"config_window_t", window_class_t{});
  // The size is given for 96 DPI and scaled: at 144 DPI, 640 x 480 becomes 960 x 720.
  TRACE_AS(handle.reset(::CreateWindowExW(0, L"config_window_t", language_t::inst()->get_text(L"設定"),
                                          WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640 * mw->get_dpi() / 96,
                                          480 * mw->get_dpi() / 96, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                          nullptr)),
           "handle.reset( ::CreateWindowEx( 0, L\"config_window_t\", ... ) )");
  ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  g_config_window = this;
  ::ShowWindow(handle.get(), SW_SHOW);
}

config_window_t::~config_window_t() {
  // Compared first, so that destroying an older window does not clear the pointer to a newer one.
  if (g_config_window == this) g_config_window = nullptr;
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  handle.reset();
}

LRESULT CALLBACK config_window_t::subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                DWORD_PTR) {
  // Closing only hides the window. The message must not reach DefSubclassProc, because the default
  // handling of WM_CLOSE destroys the window while this object still holds its handle.
  if (message == WM_CLOSE) {
    ::ShowWindow(window, SW_HIDE);
    return 0;
  }
  return ::DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace g_t
