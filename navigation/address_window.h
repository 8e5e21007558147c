// The address bar of the file list and the viewer: it holds the path its pane shows (also its window
// title) and shows that path's text. Suggestions, segments and the edit box grow here later. UI thread.
#pragma once
#include <windows.h>

#include "filesys/path_t.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/window.h"

namespace g_t {

class address_window_t : public toolkit_window_t {
 public:
  // A hidden child of `parent`.
  address_window_t(pane_host_t* mw, HWND parent);

  // Shows `shown`; the window title becomes its path text.
  void set_path(const path_t& shown);
  // Empties the bar (the main window becomes a spare).
  void reset();
  void change_dpi(int new_dpi) override;
  // Text height plus twice the margin.
  int get_height() const { return text_h + 2 * margin; }

  pane_host_t* mw;
  path_t path;
  font_t font;
  int text_h = 18;
  int margin = 4;
  back_dc_t back_dc{16};

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
