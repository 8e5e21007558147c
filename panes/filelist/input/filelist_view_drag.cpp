// Starting an OLE drag of the file-list view's selection. UI thread.
#include <vector>

#include "panes/filelist/input/filelist_drop_source.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "ui/dnd/data_object.h"

namespace g_t {

// Gathers pointers to the selected items' paths, wraps them in a data object and runs the OLE
// drag, which returns only once the drop or cancel is done. Nothing selected, or no data object,
// means no drag.
void filelist_view_t::begin_drag_and_drop_source() {
  std::vector<path_t*> paths;
  for (item_t* item : items)
    if (item->selected) paths.push_back(&item->path);
  if (paths.empty()) return;
  DWORD effects = 0;
  data_object_base_t* data = data_object_base_t::create_data_object(paths.data(), static_cast<int>(paths.size()),
                                                                    &effects);
  if (!data) return;
  // The drag image is optional: without a helper the drag still runs.
  if (IDragSourceHelper* helper = mw ? mw->get_drag_source_helper() : nullptr) {
    POINT origin = {0, 0};
    helper->InitializeFromWindow(nullptr, &origin, data);
  }
  dragging = 1;
  DWORD effect = DROPEFFECT_NONE;
  ::DoDragDrop(data, drop_source.get(), effects, &effect);
  // Set only while the drag runs.
  dragging = 0;
  // Gives up the reference obtained from create_data_object; a drop target that needs the data
  // longer holds its own.
  data->Release();
}

}  // namespace g_t
