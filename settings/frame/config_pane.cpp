// The contract every settings pane keeps. UI thread.
#include "settings/frame/config_pane.h"

#include <commctrl.h>

#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "ui/device/step.h"
#include "ui/widgets/window.h"
#include "core/async/message_loop.h"

namespace g_t {

// Gives a settings pane its window and the path its messages take. The constructor creates the
// child and then subclasses it with `this` as reference data, so messages sent during creation
// never reach on_message. From then on subclass_proc turns the data back into the pane and calls
// the virtual on_message, whose default passes the message down the subclass chain. The subclass
// has to go before the object does, or a late message would use a dead pointer.
config_pane_t::config_pane_t(main_window_base_t* mw, HWND parent, const wchar_t* class_name) : mw(mw) {
  TRACE_ENTER();
  window_class_t options;
  options.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  options.listed = false;
  toolkit_window_t::register_class(class_name, options);
  TRACE_AS(handle.reset(::CreateWindowExW(0, class_name, L"", WS_CHILD, 0, 0, 16, 16, parent, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr)),
           "handle.reset( ::CreateWindowEx( 0, class_name, L\"\", WS_CHILD, 0, 0, 16, 16, parent, ... ) )");
  ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

config_pane_t::~config_pane_t() { destroy_window(); }

void config_pane_t::destroy_window() {
  // A derived destructor may have called this already; the base destructor's second call then ends
  // here.
  if (!handle) return;
  // Destroying a window sends it messages such as WM_DESTROY; with the subclass gone first, they
  // cannot enter a half-destroyed pane.
  remove_subclass();
  handle.reset();
}

void config_pane_t::remove_subclass() {
  if (handle) ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
}

LRESULT config_pane_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  return default_message(message, wparam, lparam);
}

HWND config_pane_t::create_control(const wchar_t* window_class, const wchar_t* title, DWORD style, int id,
                                   const char* text) {
  HWND control = ::CreateWindowExW(0, window_class, title, style, 0, 0, 16, 16, handle.get(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
  TRACE_AS(control, text);
  return control;
}

HTREEITEM append_tree_item(HWND tree, HTREEITEM parent, const wchar_t* text) {
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  // The insert message only reads the text, so casting away const is harmless.
  insert.item.pszText = const_cast<wchar_t*>(text);
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

LRESULT CALLBACK config_pane_t::subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                              DWORD_PTR self) {
  auto* pane = reinterpret_cast<config_pane_t*>(self);
  wid_scope_t scope(window_index_of(pane->mw));
  // Windows uses the low four bits of a WM_SYSCOMMAND wparam itself, so they are masked off:
  // 0xF103 still compares equal to SC_KEYMENU, 0xF100.
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_KEYMENU) return 0;
  return call_for_loop([&] { return pane->on_message(message, wparam, lparam); });
}

}  // namespace g_t
