// The test thread set up as the program's UI thread for tests of panes and windows. Test (UI) thread.
#pragma once
#include <ole2.h>

#include "core/app/app_window.h"
#include "tests/support/ui_test_support.h"

namespace g_t::test {

// COM and OLE on the thread, and the application window, whose thread runs the scheduler of async
// operations.
inline void prepare_ui_thread() {
  init_com();
  ::OleInitialize(nullptr);
  app_window_t::inst();
}

}  // namespace g_t::test
