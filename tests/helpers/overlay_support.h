// The harness of the overlay's process tests: it plays the overlay's two owners, shows target windows
// whose known image it publishes for the capture stand-in, starts the overlay program and drives the
// real mouse (screenshots come from the toolkit tests' capture_screen). Every window here lives on a thread of its own that pumps its messages; the test's own
// thread only waits, sends and looks.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

// A thread that owns windows and pumps their messages.
class window_thread_t {
 public:
  window_thread_t();
  ~window_thread_t();  // destroys the thread's windows
  window_thread_t(const window_thread_t&) = delete;
  window_thread_t& operator=(const window_thread_t&) = delete;

  // Runs `fn` on the thread and waits for it.
  void run(const std::function<void()>& fn);
  // Stops pumping (the thread blocks; messages to its windows wait) until thaw.
  void freeze();
  void thaw();

 private:
  static DWORD WINAPI main(void* self);
  handle_t thread_, ready_, thawed_, frozen_;
  DWORD id_ = 0;
};

// One owner window: it answers the overlay's question with `answer` and counts the asks.
struct owner_window_t {
  HWND hwnd = nullptr;
  std::atomic<LRESULT> answer{1};
  std::atomic<int> asks{0};
  std::atomic<int> refusals{0};  // asks answered with 0
};

// The two owners: the main program's hidden window of the sandbox's application name and the channel
// divider's main window, each made only when asked for; and a plain grey background over the whole
// screen, below every other window.
class overlay_owners_t {
 public:
  static constexpr uint32_t background_colour = 0x808080;  // RGB

  explicit overlay_owners_t(const sandbox_t& box, bool with_app = true, bool with_ch_div = true);
  ~overlay_owners_t();

  owner_window_t app, ch_div;
  void answer(LRESULT app_answer, LRESULT ch_div_answer) {
    app.answer = app_answer;
    ch_div.answer = ch_div_answer;
  }

 private:
  window_thread_t thread_;
  HWND background_ = nullptr;
};

// A popup target on a thread of its own, painted with a known pattern that it also publishes for the
// capture stand-in. It records the overlay's two messages to it with its window rectangle at the time.
class overlay_target_t {
 public:
  struct event_t {
    UINT message;
    RECT rect;
  };

  overlay_target_t(RECT rect, bool topmost = false);
  ~overlay_target_t();

  HWND hwnd() const { return hwnd_; }
  RECT rect() const;
  bool topmost() const;

  // Waits up to `ms` for a message of that kind; the first one's record in `got`.
  bool wait_for(UINT message, DWORD ms, event_t* got = nullptr);
  int count(UINT message);
  void clear_events();

  // Publishes the image at the new size, then resizes the window.
  void resize(int width, int height);
  void destroy();
  void freeze() { thread_.freeze(); }
  void thaw() { thread_.thaw(); }

  // The target's image at (x, y), as 0x00RRGGBB: never near black, distinct within 64 pixels.
  static uint32_t pattern(int x, int y);

 private:
  static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM);
  void publish(int width, int height);

  window_thread_t thread_;
  HWND hwnd_ = nullptr;
  handle_t section_;
  std::mutex events_lock_;
  std::vector<event_t> events_;
};

// The overlay program started from a path, with its control window.
class overlay_process_t {
 public:
  // Starts `exe` (quoted on its command line) and waits for its control window; false when none came.
  bool start(const std::wstring& exe);
  HWND control() const { return control_; }
  DWORD id() const { return process.id(); }
  // The copy windows ("moving_window_t") of this process.
  std::vector<HWND> copies() const;

  process_t process;

 private:
  HWND control_ = nullptr;
};

// The overlay's control window of a process other than `not_process` (0: any), or null.
HWND find_control_window(DWORD not_process = 0);
std::vector<HWND> copy_windows_of(DWORD process);

// Real input: the cursor moved with SendInput to an absolute screen point (waiting until the system
// reports it there), and the left button (a press returns once every process sees it).
void move_cursor(POINT to);
void press_left();
void release_left();

}  // namespace g_t::test
