// Deferred focus changes through a hidden window of the UI thread, and key-state tests.
#pragma once
#include <windows.h>

namespace g_t {

class set_focus_t {
 public:
  // A private number above what the predicate loops take (0 to 0xBFF0) and below the registered
  // messages (0xC000 on): nested loops leave it queued, so the focus moves once the main loop runs
  // again. Numbers above 0xFFFF are reserved by the system.
  static constexpr UINT focus_message = 0xBFF1;

  // The hidden "set_focus_t" window, made by a static initialiser of the program.
  static set_focus_t* inst();
  // Any thread: posted to the window, so it takes effect on the UI thread when its loop runs again.
  static void set_focus(HWND window);
  // The same, but the focus moves only when, by then, the window's top-level window is the active one:
  // the focus a pointer's mere passing asks for takes no keys from another window of the program.
  static void set_focus_within_active(HWND window);

  HWND handle() const { return handle_; }
  DWORD thread_id() const { return thread_id_; }

 private:
  set_focus_t();
  ~set_focus_t();
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND handle_ = nullptr;
  DWORD thread_id_ = 0;
};

bool is_ctrl_down();
bool is_shift_down();
bool is_alt_down();

}  // namespace g_t
