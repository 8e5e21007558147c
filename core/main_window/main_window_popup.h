// The fly-out host of a main window: a borderless window into which the main window moves a pane (the
// folder tree, the playlist, or a full-screen strip) to show it over the other panes. Its free edge can
// be dragged; it closes on a click elsewhere or when the pointer has been away for half a second, and
// gives the pane back. UI thread.
#pragma once
#include <windows.h>
#include <d2d1_1.h>

#include "core/async/message_hook.h"
#include "core/base/handles.h"
#include "ui/widgets/glow/shadow_window.h"

namespace g_t {

class main_window_t;

// Where a fly-out's draggable edge is.
constexpr int popup_edge_right = 0, popup_edge_left = 2, popup_no_edge = 4;

class main_window_popup_t : public message_hook_t {
 public:
  explicit main_window_popup_t(main_window_t* mw);
  ~main_window_popup_t();
  main_window_popup_t(const main_window_popup_t&) = delete;
  main_window_popup_t& operator=(const main_window_popup_t&) = delete;

  // Shows `child`, w x h, in the fly-out at the screen point (x, y), with the edge at `side`.
  void popup(HWND child, int x, int y, int w, int h, int side);
  // Ends the fly-out; the child is hidden unless it is `except`.
  void hide(HWND except);
  // Whether a screen point counts as inside: the host and the tree and playlist pins, and everywhere
  // while locked or while a press that began inside lasts.
  bool is_inner(int x, int y) const;
  // A menu or a drop-down of a pane in the fly-out is open.
  bool is_busy() const { return locked; }
  void change_dpi(int new_dpi);
  // Ends the fly-out and forgets the pointer (the main window becomes a spare).
  void reset();

  void message_hook(MSG* msg) override;

  main_window_t* mw;
  ID2D1DCRenderTarget* rt = nullptr;
  window_t handle;
  HWND child = nullptr;
  HWND old_parent = nullptr;
  int side = popup_no_edge;
  bool pressed = false;
  bool inner = true;
  bool locked = false;
  int dpi = 96;
  shadow_window_t* shadow = nullptr;

  static constexpr UINT_PTR leave_timer = 0;

 private:
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void place_child();
  void paint();
  void release_shadow();
};

}  // namespace g_t
