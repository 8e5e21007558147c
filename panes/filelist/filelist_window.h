// The file-list pane of a main window: its menu bar (a child of the frame, placed by the frame), the
// address bar, the view, the two scroll bars that move it and its status bar (a child of the frame too).
// The column header shows in report mode. The tool strip grows here later.
// UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "navigation/address_window.h"
#include "panes/filelist/filelist_column_window.h"
#include "panes/filelist/filelist_view.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/menubar.h"
#include "ui/widgets/scrollbar.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_window_t : public toolkit_window_t {
 public:
  // A hidden child of the main window's frame.
  explicit filelist_window_t(pane_host_t* mw);
  ~filelist_window_t() override;

  // Resume and suspend the view's loaders (the view has none yet).
  void active();
  void unactive();
  void reinit();
  void reset();
  void change_dpi(int new_dpi) override;
  void update_ui();
  // Runs external command `slot` on the selected items when the view has the focus; false otherwise.
  bool exec_command(int slot);
  // The edit box of the tool strip, which alone takes the find commands as shortcuts; null until the
  // strip has one.
  HWND get_tool_edit() const { return nullptr; }
  // What a clone takes over from its source.
  void set_mode(int mode);
  void set_thumb_size(int size);
  void set_thumb_count(int count);
  // Places the parts in the current client area.
  void layout();

  pane_host_t* mw;
  std::unique_ptr<menubar_t> menubar;
  std::unique_ptr<statusbar_t> statusbar;  // a child of the frame, placed by the frame
  std::unique_ptr<address_window_t> address_window;
  std::unique_ptr<scrollbar_t> h_scroll;  // hidden until the view needs it
  std::unique_ptr<scrollbar_t> v_scroll;
  std::unique_ptr<filelist_column_window_t> column_window;
  std::unique_ptr<filelist_view_t> view;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
