// The menus every pane's menu bar starts with. UI thread.
#pragma once
#include <memory>

#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/pane_host.h"

namespace g_t {

// A menu bar of `mw`'s pane: a hidden child of the frame, titled "メイン" and "モード", whose menus hold
// the main window's own rows.
std::unique_ptr<menubar_t> make_pane_menubar(pane_host_t* mw);

}  // namespace g_t
