// The modal properties dialog of one playlist node: its playlist path, whether it stands for a path and
// that path. Everything is shown read-only: the playlist has no undoable command that could store a
// change of the binding, and a dialog that took edits only to drop them would mislead. UI thread.
#pragma once
#include <windows.h>

#include "ui/device/font.h"
#include "ui/widgets/window.h"

namespace g_t {

struct pl_item_t;

class playlist_prop_window_t : public toolkit_window_t {
 public:
  // Builds the dialog owned by `parent`, disables `parent` and runs the dialog until it is closed; then
  // enables `parent` again. The node is held meanwhile.
  playlist_prop_window_t(HWND parent, pl_item_t* item);
  ~playlist_prop_window_t() override;

  pl_item_t* pl_item;
  font_t font;
  HWND inner_path_static = nullptr;
  HWND inner_path_edit = nullptr;
  HWND is_path_assign_check = nullptr;
  HWND assign_path_static = nullptr;
  HWND assign_path_edit = nullptr;
  HWND ok_button = nullptr;
  HWND cancel_button = nullptr;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
