// The information bar of a main window: a translucent black bar with one line of white text along the
// bottom of the client area that fades in, stays 3 seconds and fades out; user input starts the fade-out
// at once. Any code shows a message in the main window its thread works for through `info`. UI thread.
#pragma once
#include <windows.h>

#include <string>

#include "core/async/message_hook.h"
#include "core/base/handles.h"
#include "ui/device/font.h"

namespace g_t {

class main_window_t;

class info_window_t : public message_hook_t {
 public:
  explicit info_window_t(main_window_t* mw);
  ~info_window_t();
  info_window_t(const info_window_t&) = delete;
  info_window_t& operator=(const info_window_t&) = delete;

  // Shows `text` in the window in use whose index is the thread's g_wid; nothing when there is none.
  static void info(const wchar_t* text);
  // Fades `text` in, unless a message is shown already.
  void show(const wchar_t* text);
  // Starts the fade-out of a shown message.
  void hide();
  // Follows the main window's client area.
  void on_move();
  void change_dpi(int new_dpi);

  void message_hook(MSG* msg) override;

  window_t handle;
  main_window_t* mw;
  bool shown = false;
  int dpi = 96;
  std::wstring text;
  DWORD start_time = 0;
  font_t font;
  int height = 50;

  static constexpr UINT_PTR fade_in_timer = 1, stay_timer = 2, fade_out_timer = 3;

 private:
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void on_timer(UINT_PTR timer);
  void paint();
};

}  // namespace g_t
