// The overlay client: starts the overlay process, tells it which windows to track, hands it the drag
// of a window and swallows the UI thread's mouse input while the overlay holds the drag; a watchdog
// puts a window back when the overlay dies mid-drag. UI thread only.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace g_t {

// Messages between the overlay's control window and the windows it moves.
constexpr UINT overlay_attach_message = WM_APP;
constexpr UINT overlay_detach_message = WM_APP + 1;
constexpr UINT overlay_start_move_message = WM_APP + 2;  // lParam: cursor x low, y high word
constexpr UINT overlay_size_message = WM_APP + 3;
constexpr UINT overlay_drag_ended_message = WM_APP + 1234;  // posted to the moved window
constexpr UINT overlay_drag_taken_message = WM_APP + 1235;  // posted to the moved window

class moving_hatch_t {
 public:
  struct version_t {
    DWORD major, minor, build;
  };

  struct options_t {
    std::wstring overlay_path;            // "velkin_player_moving_hatch.exe" in the program folder
    version_t (*version)() = nullptr;     // the system's version by default
    bool (*transparent)() = nullptr;      // the program's `is_transparent` by default
  };
  static options_t default_options();

  // Per attached window.
  struct target_t {
    HWND hwnd;
    bool moving = false;   // a move through the overlay was started and has not ended
    bool hooked = false;   // the overlay holds the drag: mouse input is swallowed
    bool topmost = false;  // the window was topmost when the move started
    RECT rect = {};        // the window rectangle when the move started
  };

  // The program's client, built on first use on the UI thread.
  static moving_hatch_t* inst();
  // The client if it has been built, else null (the watchdog builds nothing).
  static moving_hatch_t* existing();
  // Where the program's translucent-moving setting comes from (each program has its own).
  static void set_transparent_query(bool (*query)());

  // Hooks the calling thread's mouse input and starts the overlay process.
  explicit moving_hatch_t(options_t options);
  ~moving_hatch_t();
  moving_hatch_t(const moving_hatch_t&) = delete;
  moving_hatch_t& operator=(const moving_hatch_t&) = delete;

  // Windows 10 build 19041 or later; the manifest makes the system report its true version.
  static bool is_supported(const version_t& version);
  static version_t system_version();
  bool is_supported() const { return is_supported(options_.version()); }

  // Starts the overlay when it is supported, wanted and not running; true when a start was made.
  bool start_process();
  void attach(HWND window);
  void detach(HWND window);
  // Asks the overlay to take the drag of `window`; true when it took it and holds it now.
  bool start_move(HWND window, const POINT* cursor);
  void start_hook(HWND window);  // on WM_APP+1235
  void end_move(HWND window);    // on WM_APP+1234
  // The caption drag of a dialog-like window: a press on its caption brings it to the front and asks
  // the overlay to move it; WM_APP+1234 and WM_APP+1235 end and hook the move. True when the window
  // procedure returns 0 at once (the overlay took the drag).
  bool on_caption_message(HWND window, UINT msg, WPARAM wparam);
  void on_size(HWND window);
  int find_idx(HWND window) const;
  bool is_moving_hatch() const;
  // The watchdog (every second): with a window moving and no overlay to be found, puts every
  // moving window back where its move began. Each program supplies both steps (the two below).
  void on_timer(bool (*find_overlay)(), void (*restore)(HWND window, const RECT& rect, bool topmost));
  // The watchdog's two steps as the programs give them: the overlay's control window, looked for a few
  // times over about 100 ms, and a window put back where its move began.
  static bool find_overlay_window();
  static void restore_window(HWND window, const RECT& rect, bool topmost);

  std::vector<target_t*> windows;
  HHOOK hook = nullptr;

 private:
  static LRESULT CALLBACK mouse_proc(int code, WPARAM wparam, LPARAM lparam);
  bool transparent() const { return options_.transparent(); }

  options_t options_;
};

// The overlay's control window, looked up at every use.
HWND find_overlay_control_window();

}  // namespace g_t
