// The folder tree's drag objects: the IDropSource of a folder dragged out with the left button, and
// the translucent window that carries a folder dragged out with the right button. UI thread.
#pragma once
#include <windows.h>
#include <ole2.h>

#include "ui/device/back_dc.h"
#include "ui/dnd/drop_source_base.h"
#include "navigation/tree_view.h"

namespace g_t {

class tree_view_t::drop_source_t : public drop_source_base_t {
 public:
  explicit drop_source_t(tree_view_t* owner) : owner(owner) {}

  tree_view_t* owner;

 private:
  ~drop_source_t() override = default;
};

class tree_view_t::drag_window_t {
 public:
  // A hidden layered pop-up, 200 of 255 opaque; failure to make it is fatal.
  explicit drag_window_t(tree_view_t* tree);
  ~drag_window_t();
  drag_window_t(const drag_window_t&) = delete;
  drag_window_t& operator=(const drag_window_t&) = delete;

  // Shows the row of `dragged` (display row `row`), grabbed at the tree's press point.
  void popup(item_t* dragged, int row);
  // Follows the cursor at the tree client point (x, y), keeping the grab point under it.
  void move(int x, int y);
  void hide();
  void draw();

  static constexpr BYTE alpha = 200;

  tree_view_t* tree;
  pane_host_t* mw;
  HWND handle = nullptr;
  back_dc_t back_dc{128};
  item_t* item = nullptr;
  int row = -1;
  int grab_x = 0;
  int grab_y = 0;
  bool shown = false;

 private:
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR data);
};

}  // namespace g_t
