// A vertical splitter bar between a main window's panes: dragged horizontally, it tells the main window
// each new x position, which lays the panes out again and moves the bar. UI thread.
#pragma once
#include <windows.h>

#include <functional>

#include "ui/widgets/main_window_base.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/window.h"

namespace g_t {

class v_splitter_t : public toolkit_window_t {
 public:
  // A hidden child of the main window's frame of the class `class_name`, created at (0, 0), 300 x 100;
  // `create_text` names the creation in a fatal report. `sink` receives the cursor's x in the frame's
  // client coordinates.
  v_splitter_t(main_window_base_t* mw, const wchar_t* class_name, const char* create_text,
               std::function<void(int x)> sink);
  ~v_splitter_t() override;

  // Drops the hover, the drag and the glow (the main window becomes a spare).
  void reset();

  main_window_base_t* mw;
  bool dragging = false;
  bool hover = false;
  shadow_window_t* shadow = nullptr;  // the glow while the mouse is over the bar

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int cursor_x() const;
  void release_glow();
  std::function<void(int)> sink_;
};

}  // namespace g_t
