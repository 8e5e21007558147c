// The overlay client and its thread mouse hook. UI thread only.
#include "core/clients/moving_hatch.h"

#include <algorithm>

#include "core/base/app_name.h"
#include "core/base/trace.h"

namespace g_t {

namespace {

bool (*g_transparent_query)() = nullptr;

// The query runs on each call, so one set after the client was built still counts; with none set,
// the setting reads as on.
bool program_transparent() { return g_transparent_query ? g_transparent_query() : true; }

// The client whose hook runs on this thread.
moving_hatch_t* g_hook_owner = nullptr;
// Set by inst() once construction is done and cleared by the destructor, so existing() can answer
// without building a client.
moving_hatch_t* g_inst = nullptr;

}  // namespace

HWND find_overlay_control_window() {
  return ::FindWindowW(L"velkin_player_moving_hatch_t", L"velkin_player_moving_hatch");
}

moving_hatch_t::options_t moving_hatch_t::default_options() {
  options_t o;
  o.overlay_path = get_module_dir() + L"velkin_player_moving_hatch.exe";
  o.version = system_version;
  o.transparent = program_transparent;
  return o;
}

moving_hatch_t* moving_hatch_t::inst() {
  static moving_hatch_t client(default_options());
  g_inst = &client;
  return &client;
}

moving_hatch_t* moving_hatch_t::existing() { return g_inst; }

void moving_hatch_t::set_transparent_query(bool (*query)()) { g_transparent_query = query; }

moving_hatch_t::moving_hatch_t(options_t options) : options_(std::move(options)) {
  TRACE_ENTER();
  // Both functions must be filled in before start_process() below, which calls them.
  if (!options_.version) options_.version = system_version;
  if (!options_.transparent) options_.transparent = program_transparent;
  // A thread hook within its own process needs no module handle. The procedure receives no user
  // pointer, so it finds its client through g_hook_owner.
  hook = ::SetWindowsHookExW(WH_MOUSE, mouse_proc, nullptr, ::GetCurrentThreadId());
  g_hook_owner = this;
  start_process();
}

moving_hatch_t::~moving_hatch_t() {
  if (hook) ::UnhookWindowsHookEx(hook);
  if (g_hook_owner == this) g_hook_owner = nullptr;
  if (g_inst == this) g_inst = nullptr;
  for (target_t* t : windows) delete t;
}

// 10.0.19045 passes by its build and 10.0.18363 does not; a major version above 10 passes whatever
// its build.
bool moving_hatch_t::is_supported(const version_t& v) { return v.major > 10 || (v.major == 10 && v.build >= 19041); }

moving_hatch_t::version_t moving_hatch_t::system_version() {
  OSVERSIONINFOW info = {sizeof info};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ::GetVersionExW(&info);
#pragma GCC diagnostic pop
  return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

bool moving_hatch_t::start_process() {
  TRACE_ENTER();
  if (!is_supported() || !transparent() || find_overlay_control_window()) return false;
  std::wstring path = options_.overlay_path;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  // A failed start is left alone: switching the setting on again tries once more.
  if (!::CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return false;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  // Closing the handles leaves the overlay running. Its control window may not exist yet at this
  // point.
  return true;
}

int moving_hatch_t::find_idx(HWND window) const {
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i]->hwnd == window) return static_cast<int>(i);
  return -1;
}

void moving_hatch_t::attach(HWND window) {
  TRACE_ENTER();
  // With the setting off no record is made, so start_move() later refuses this window.
  if (!transparent()) return;
  if (HWND overlay = find_overlay_control_window())
    ::SendMessageW(overlay, overlay_attach_message, reinterpret_cast<WPARAM>(window), 0);
  // A window shown again (a spare main window) keeps its one record.
  if (find_idx(window) < 0) windows.push_back(new target_t{window});
}

// Unlike attach(), this ignores the setting: it may have been switched off since, and the record
// must still be freed.
void moving_hatch_t::detach(HWND window) {
  TRACE_ENTER();
  if (HWND overlay = find_overlay_control_window())
    ::SendMessageW(overlay, overlay_detach_message, reinterpret_cast<WPARAM>(window), 0);
  int idx = find_idx(window);
  if (idx < 0) return;
  delete windows[idx];
  windows.erase(windows.begin() + idx);
}

bool moving_hatch_t::start_move(HWND window, const POINT* cursor) {
  TRACE_ENTER();
  if (!transparent()) return false;
  HWND overlay = find_overlay_control_window();
  int idx = find_idx(window);
  if (!overlay || idx < 0) return false;
  target_t* t = windows[idx];
  ::GetWindowRect(window, &t->rect);
  WINDOWINFO info = {sizeof info};
  ::GetWindowInfo(window, &info);
  // Position and topmost state are saved before the request, because once the overlay has the drag
  // the window may already have moved.
  t->topmost = (info.dwExStyle & WS_EX_TOPMOST) != 0;
  t->moving = true;
  // Each coordinate cut to 16 bits: negative ones travel as their two's complement.
  LPARAM at = MAKELPARAM(static_cast<WORD>(cursor->x), static_cast<WORD>(cursor->y));
  // A cursor at (-5, 300) travels as 0x012CFFFB.
  if (::SendMessageW(overlay, overlay_start_move_message, reinterpret_cast<WPARAM>(window), at)) {
    start_hook(window);
    return true;
  }
  // Refused: the system moves the window, so the watchdog has nothing of it to put back.
  t->moving = false;
  return false;
}

bool moving_hatch_t::on_caption_message(HWND window, UINT msg, WPARAM wparam) {
  switch (msg) {
    case WM_NCLBUTTONDOWN:
      if (wparam == HTCAPTION) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        ::SetForegroundWindow(window);
        return start_move(window, &cursor);
      }
      return false;
    // These numbers equal overlay_drag_ended_message and overlay_drag_taken_message in the header
    // and must change with them.
    case WM_APP + 1234: end_move(window); return false;
    case WM_APP + 1235: start_hook(window); return false;
    default: return false;
  }
}

void moving_hatch_t::start_hook(HWND window) {
  int idx = find_idx(window);
  if (idx >= 0) windows[idx]->hooked = true;
}

// Clearing the first flag takes the window out of the watchdog's care; clearing the second lets
// mouse input through again.
void moving_hatch_t::end_move(HWND window) {
  int idx = find_idx(window);
  if (idx < 0) return;
  windows[idx]->moving = false;
  windows[idx]->hooked = false;
}

// Posted rather than sent, so resizing never waits for the overlay.
void moving_hatch_t::on_size(HWND window) {
  if (!transparent()) return;
  if (HWND overlay = find_overlay_control_window())
    ::PostMessageW(overlay, overlay_size_message, reinterpret_cast<WPARAM>(window), 0);
}

// One hooked window is enough for mouse_proc to swallow the mouse input of the whole thread.
bool moving_hatch_t::is_moving_hatch() const {
  return std::any_of(windows.begin(), windows.end(), [](const target_t* t) { return t->hooked; });
}

void moving_hatch_t::on_timer(bool (*find_overlay)(), void (*restore)(HWND, const RECT&, bool)) {
  TRACE_ENTER();
  // Checked first because the lookup may sleep for about 100 ms, which an idle tick should not
  // cost.
  if (std::none_of(windows.begin(), windows.end(), [](const target_t* t) { return t->moving; })) return;
  if (find_overlay()) return;
  for (target_t* t : windows) {
    if (!t->moving) continue;
    // The flags go before the restore, so a window is put back once per move. The restore step
    // must not attach or detach windows, as this loop is walking the list.
    t->moving = false;
    t->hooked = false;
    restore(t->hwnd, t->rect, t->topmost);
  }
}

bool moving_hatch_t::find_overlay_window() {
  for (int attempt = 0;; ++attempt) {
    if (find_overlay_control_window()) return true;
    // Attempts 0 to 10 make eleven lookups with ten sleeps of 10 ms between them; a hit returns at
    // once.
    if (attempt == 10) return false;
    ::Sleep(10);
  }
}

// Only the top left corner is put back: SWP_NOSIZE makes the zero width and height ignored.
void moving_hatch_t::restore_window(HWND window, const RECT& rect, bool topmost) {
  ::SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_TOP, rect.left, rect.top, 0, 0, SWP_NOSIZE);
}

LRESULT CALLBACK moving_hatch_t::mouse_proc(int code, WPARAM wparam, LPARAM lparam) {
  moving_hatch_t* self = g_hook_owner;
  if (code >= 0 && self && self->is_moving_hatch()) {
    // The overlay holds the drag: nothing reaches the windows until the primary button is up, and
    // the message that shows it up is swallowed as well.
    int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    // GetAsyncKeyState reports physical buttons, hence the swap above; the high bit means down
    // now. Only the hooked flags are cleared, so the watchdog still covers the window until
    // end_move().
    if (!(::GetAsyncKeyState(primary) & 0x8000))
      for (target_t* t : self->windows) t->hooked = false;
    return 1;
  }
  // Negative codes must be passed on unprocessed, as the hook contract demands.
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace g_t
