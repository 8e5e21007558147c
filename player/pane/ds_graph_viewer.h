// The window "direct show graph": the playback process's filter graph as boxes joined by lines, drawn
// into an off-screen buffer when the window paints, with scroll bars over the content. UI thread.
#pragma once
#include <windows.h>

#include "core/base/handles.h"
#include "player/view/player_view.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"

namespace g_t {

class player_view_t::ds_graph_viewer_t {
 public:
  // Creates and shows the window.
  explicit ds_graph_viewer_t(player_view_t* view);
  ~ds_graph_viewer_t();
  ds_graph_viewer_t(const ds_graph_viewer_t&) = delete;
  ds_graph_viewer_t& operator=(const ds_graph_viewer_t&) = delete;

  // Draws the graph into the buffer and sets both scroll bars.
  void update();
  HWND hwnd() const { return handle.get(); }

  player_view_t* view;
  window_t handle;
  font_t font;
  back_dc_t back_dc;
  SCROLLINFO h_scroll{}, v_scroll{};

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void scroll(int bar, WPARAM wparam);
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR data);
};

}  // namespace g_t
