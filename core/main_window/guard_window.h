// The input guard of a main window: a black cover at 100/255 opacity over the client area that keeps the
// focus away from the window while it is shown. unguard, change_dpi and cover on the UI thread; the
// window, its timer and focus handling on a thread of its own.
#pragma once
#include <windows.h>

#include "core/main_window/thread_window.h"

namespace g_t {

class guard_window_t final : public thread_window_t {
 public:
  static constexpr UINT_PTR guard_timer = 1;

  explicit guard_window_t(main_window_t* mw);
  ~guard_window_t() override;

  // Lifts the guard: nothing guards any more, and a shown cover is parked off screen.
  void unguard();
  void change_dpi(int new_dpi);
  // Covers the main window's client area again when the cover is shown (the window moved or resized).
  void cover() const;

  HWND prev_focus = nullptr;  // window thread
  int dpi = 96;
  bool guarding = false;
  bool shown = false;

 protected:
  HWND create_window() override;
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
