// The file-list pane of a main window: its menu bar (a child of the frame, placed by the frame), the
// tool strip, the address bar, the view, the two scroll bars that move it and its status bar (a child of
// the frame too), laid out for the view's mode; it turns the file list's commands 1001 to 1078 into calls
// on its parts, the main window and async operations. The column header shows in report mode.
// UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "navigation/address_window.h"
#include "panes/filelist/pane/filelist_column_window.h"
#include "panes/filelist/pane/filelist_tool_window.h"
#include "panes/filelist/view/filelist_view.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_window_t : public toolkit_window_t {
 public:
  // A hidden child of the main window's frame.
  explicit filelist_window_t(pane_host_t* mw);
  ~filelist_window_t() override;

  // Resume and suspend the view's loaders.
  void active();
  void unactive();
  void reinit();
  void reset();
  void change_dpi(int new_dpi) override;
  // The check marks of the menus and the tool strip follow the view and the layout.
  void update_ui();
  // Runs external command `slot` on the selected items when the view has the focus; false otherwise.
  bool exec_command(int slot);
  // The edit box of the tool strip, which alone takes the find commands as shortcuts.
  HWND get_tool_edit() const { return tool_window ? tool_window->search_box : nullptr; }
  // Bodies of the async operations of the history and parent-folder commands.
  void up_async();
  void prev_async();
  void next_async();
  // Construction: the stored mode and slider position (relative: a count, else a size), on the slider
  // and the view.
  void apply_stored_size(int mode, bool relative);
  // What a clone takes over from its source.
  void set_mode(int mode);
  void set_thumb_size(int size);
  void set_thumb_count(int count);
  // Places the parts in the current client area.
  void layout();

  // A WM_COMMAND lParam that carries no screen point.
  static constexpr short no_point = -32000;

  pane_host_t* mw;
  std::unique_ptr<filelist_tool_window_t> tool_window;
  std::unique_ptr<menubar_t> menubar;
  std::unique_ptr<statusbar_t> statusbar;  // a child of the frame, placed by the frame
  std::unique_ptr<address_window_t> address_window;
  std::unique_ptr<scrollbar_t> h_scroll;  // hidden until the view needs it
  std::unique_ptr<scrollbar_t> v_scroll;
  std::unique_ptr<filelist_column_window_t> column_window;
  std::unique_ptr<filelist_view_t> view;
  int status_width = 200;  // the status bar's right field
  int last_v_pos = 0, last_h_pos = 0;  // scroll positions seen at the last scroll message
  int pos = 0;    // slider position of the last absolute thumbnail size
  int r_pos = 0;  // slider position of the last thumbnails-per-row count

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void build_menus();
  void on_size(int width, int height);
  // 1 for a command of the pane, 0 for any other.
  LRESULT on_command(int id, LPARAM lparam);
  LRESULT open_command(int id, LPARAM lparam);
  void search_in_playlist();
};

}  // namespace g_t
