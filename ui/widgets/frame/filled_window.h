// A child window that fills its client area with one theme colour: the panes' views and tool strips
// start as these and grow their own drawing later. UI thread.
#pragma once
#include <windows.h>

#include "ui/device/dx11.h"
#include "ui/widgets/window.h"

namespace g_t {

class filled_window_t : public toolkit_window_t {
 public:
  // A hidden child of `parent` with the window class `name` (registered with `options`), working for
  // main window `window_index`.
  filled_window_t(const wchar_t* name, HWND parent, int window_index, color_t color,
                  const window_class_t& options = {});

  color_t color;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
