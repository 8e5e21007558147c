// Dragging one path out of a navigation window as an OLE data object. UI thread.
#pragma once
#include <windows.h>
#include <ole2.h>

#include "filesys/paths/path_t.h"
#include "ui/widgets/pane_host.h"

namespace g_t {

// Runs the drag loop for a copy of `path` with `source`, the drag image from the main window's helper;
// an object the path cannot be made into is dragged empty, with no effect allowed.
void drag_path_out(pane_host_t* mw, const path_t& path, IDropSource* source);

}  // namespace g_t
