// The hidden application window: found by other processes by class and title; receives forwarded
// command lines, the overlay's question, the fiber scheduler's messages, the delayed focus change and
// the session's end; serves requests for a window to open something in. UI thread.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/base/handles.h"

namespace g_t {

struct path_t;

constexpr ULONG_PTR forwarded_cmd_line_tag = 0x1234321;  // dwData of a forwarded command line
constexpr UINT overlay_query_message = WM_APP + 12345;   // does the program still want the overlay?

// What a request needs of a main window: its index, opening a path, showing it.
struct request_window_t {
  virtual int window_id() const = 0;
  virtual void open_path_async(const path_t& path) = 0;
  virtual void show_window() = 0;

 protected:
  ~request_window_t() = default;
};

class app_window_t {
 public:
  static app_window_t* inst();  // created on first use
  HWND handle() const { return handle_.get(); }

  static void do_cmd_line(const wchar_t* text);

  // The text of a forwarded command line: up to the first NUL or the byte count, whichever comes
  // first; false when the message carries no text at all.
  static bool read_forwarded_text(const COPYDATASTRUCT* data, std::wstring& text);

  // Focuses `window` 100 ms from now unless it was shown then and is hidden by then; a later call within
  // that time replaces the target.
  void set_focus(HWND window);

  // The window for a request: a clone of the active main window, or a new one in use; null when no
  // window index is free or before the main windows supply it.
  static request_window_t* window_for_request();
  // Opens the desktop in the window for a request and shows that window.
  static void default_open();

  // Seams filled by the owners of the answers: the translucent-moving setting (default on, as the
  // setting's own default), the overlay client's watchdog run by timer 2 every second (default
  // none) and the main windows' window for a request (default none).
  static void set_transparent_query(std::function<bool()> query);
  static void set_overlay_watchdog(std::function<void()> watchdog);
  static void set_window_for_request(std::function<request_window_t*()> provider);
  // What the program saves when Windows ends the session (default nothing): run by WM_ENDSESSION, after
  // which Windows may end the process at any moment.
  static void set_session_end(std::function<void()> save);

  // For the overlay watchdog: whether the overlay's control window exists, looking again up to 10
  // times 10 ms apart; and putting a window whose drag the overlay dropped back where it was.
  static bool find_overlay_window();
  static void restore_window(HWND window, const RECT& rect, bool topmost);

 private:
  app_window_t();
  ~app_window_t();
  LRESULT on_message(UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  window_t handle_;
  HWND focus_target = nullptr;
  bool focus_target_shown = false;  // it was visible when asked for
};

}  // namespace g_t
