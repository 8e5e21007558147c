// Dragging one path out of a navigation window. UI thread.
#include "navigation/drag_out.h"

#include <shlobj.h>

#include "ui/dnd/data_object.h"

namespace g_t {

void drag_path_out(pane_host_t* mw, const path_t& path, IDropSource* source) {
  path_t dragged = path;  // what it came from may go while the loop runs
  path_t* items[] = {&dragged};
  DWORD effects = 0;
  data_object_base_t* object = data_object_base_t::create_data_object(items, 1, &effects);
  if (!object) {
    object = new data_object_base_t();
    effects = 0;
  }
  if (IDragSourceHelper* helper = mw->get_drag_source_helper()) {
    POINT origin = {0, 0};
    helper->InitializeFromWindow(nullptr, &origin, static_cast<IDataObject*>(object));
  }
  DWORD effect = 0;
  ::DoDragDrop(static_cast<IDataObject*>(object), source, effects, &effect);
  object->Release();
}

}  // namespace g_t
