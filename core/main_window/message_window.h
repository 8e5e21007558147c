// The cancel bar of a main window: a button-like bar just below the busy indicator reading
// "ESCキーでキャンセル"; a click on it sets `cancelled`, which a long operation reads between its steps.
// show, hide, change_dpi and on_move on the UI thread; the window, its timer and drawing on a thread of
// its own.
#pragma once
#include <windows.h>
#include <d2d1_1.h>

#include <atomic>

#include "core/base/com_ptr.h"
#include "core/main_window/thread_window.h"

namespace g_t {

// Posted to the bar: re-place it / park it.
constexpr UINT message_move_message = WM_APP + 1234;
constexpr UINT message_park_message = WM_APP + 4321;
// Posted by the bar to its main window: attach (wParam 1) or release (0) the hover shadow around the
// bar; shadows belong to the UI thread.
constexpr UINT message_shadow_message = WM_APP + 1236;

class message_window_t final : public thread_window_t {
 public:
  static constexpr UINT_PTR show_timer = 1;

  explicit message_window_t(main_window_t* mw);
  ~message_window_t() override;

  // Asks for the bar; it shows 500 ms after the first request. Requests nest.
  void show(int unused);
  // Ends one request; the last one hides the bar and clears `cancelled`.
  void hide();
  void change_dpi(int new_dpi);
  void on_move() const;

  int dpi = 96;
  HFONT font = nullptr;  // null: the default GUI font
  bool requested = false;
  bool shown = false;
  int show_count = 0;
  com_ptr_t<ID2D1Factory1> d2d_factory;
  com_ptr_t<ID2D1DCRenderTarget> rt;
  bool pressed = false, hover = false;
  std::atomic<bool> cancelled{false};

 protected:
  HWND create_window() override;
  void on_created() override;
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_ended() override;

 private:
  // The bar's DC render target on its own factory (fatal when it cannot be made). The bar's thread.
  void make_render_target();
  void place();
  void paint();
  bool is_inside(LPARAM lparam) const;
  void set_hover(bool on);
};

}  // namespace g_t
