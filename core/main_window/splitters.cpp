// The main window's two splitter bars. UI thread.
#include "core/main_window/splitters.h"

#include "core/main_window/main_window.h"

namespace g_t {

v_splitter1_t::v_splitter1_t(main_window_t* mw)
    : v_splitter_t(mw, L"v_splitter1_t",
                   "handle.reset( ::CreateWindow( L\"v_splitter1_t\", L\"\", WS_CHILD, 0, 0, 300, 100, mw->handle, "
                   "nullptr, ::GetModuleHandle( nullptr ), nullptr ) )",
                   [mw](int x) { mw->set_v_split1(x); }) {}

v_splitter2_t::v_splitter2_t(main_window_t* mw)
    : v_splitter_t(mw, L"v_splitter2_t",
                   "handle.reset( ::CreateWindow( L\"v_splitter2_t\", L\"\", WS_CHILD, 0, 0, 300, 100, mw->handle, "
                   "nullptr, ::GetModuleHandle( nullptr ), nullptr ) )",
                   [mw](int x) { mw->set_v_split2(x); }) {}

}  // namespace g_t
