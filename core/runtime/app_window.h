// The hidden application window: found by other processes by class and title; receives forwarded
// command lines. UI thread.
#pragma once
#include <windows.h>

#include <string>

namespace g_t {

constexpr ULONG_PTR forwarded_cmd_line_tag = 0x1234321;  // dwData of a forwarded command line

class app_window_t {
 public:
  static app_window_t* inst();  // created on first use
  HWND handle() const { return handle_; }

  static void do_cmd_line(const wchar_t* text);

  // The text of a forwarded command line: up to the first NUL or the byte count, whichever comes
  // first; false when the message carries no text at all.
  static bool read_forwarded_text(const COPYDATASTRUCT* data, std::wstring& text);

 private:
  app_window_t();
  ~app_window_t();
  LRESULT on_message(UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND handle_ = nullptr;
};

}  // namespace g_t
