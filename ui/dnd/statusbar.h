// The status bar at the bottom of the file-list, viewer and player panes: text panes that the owner
// fills, a tooltip for a cut pane, a context menu per pane, and a path pane that can be dragged out as
// its item; with the drop source of every drag the panes start. UI thread; the drop source's count
// changes atomically.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "ui/device/font.h"
#include "ui/dnd/drop_source_base.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/window.h"

namespace g_t {

class statusbar_t : public toolkit_window_t {
 public:
  // IDropSource: the drag goes on while the left or the right button alone is down.
  class drop_source_t : public drop_source_base_t {
   public:
    explicit drop_source_t(statusbar_t* owner) : owner(owner) {}

    statusbar_t* owner;  // not used by the methods

   private:
    ~drop_source_t() override = default;
  };

  struct pane_t {
    std::wstring text;
    int width = 0;
    int align = 0;  // 1 right, 2 centred, else left
    bool is_path = false;  // drawn with path ellipsis, draggable, the item's context menu
    bool is_truncated = false;  // set by every paint
  };

  // A hidden child of `parent`.
  statusbar_t(HWND parent, pane_host_t* mw);
  ~statusbar_t() override;

  // Empties every pane's text; widths and flags stay.
  void reset();
  void change_dpi(int new_dpi) override;
  // The pane under the client point; -1 outside the client area or every pane.
  int hit_test(int x, int y) const;
  // The bar's height: the text height and a margin above and below.
  int calc_height() const { return text_h + 2 * margin; }
  // Puts the text on the clipboard as CF_UNICODETEXT; nothing when the clipboard cannot be opened.
  void copy_text(const std::wstring& text);

  HWND parent;
  pane_host_t* mw;
  font_t font;
  int text_h = 18;
  int margin = 2;
  int drag_margin = 32;
  std::vector<pane_t> panes;
  std::unique_ptr<tooltips_t> tooltips;
  int pressed = -1;
  int hover = -1;
  back_dc_t back_dc{16};
  com_ptr_t<drop_source_t> drop_source;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void on_mouse_move(int x, int y);
  void start_drag(int pane);
  void on_context_menu(LPARAM lparam);
  void paint();
};

}  // namespace g_t
