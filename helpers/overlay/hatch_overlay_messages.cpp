// The control window of the overlay: the owners' messages (attach, detach, size, start of a move) and
// the liveness tick that asks the owners every second whether they still want the overlay. UI thread.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "core/base/cs.h"
#include "helpers/overlay/hang_guard.h"
#include "helpers/overlay/hatch_overlay.h"
#include "helpers/overlay/messages.h"
#include "helpers/overlay/move_geometry.h"
#include "helpers/overlay/moving_window.h"
#include "helpers/overlay/overlay_exit.h"

namespace g_t {
namespace {

// Guard of the control window's operations.
constexpr uint32_t control_guard_ms = 2000;
// Further asks, 10 ms apart, before a tick without an owner ends the overlay.
constexpr int owner_retries = 10;

}  // namespace

LRESULT CALLBACK hatch_overlay_t::subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                DWORD_PTR self) {
  return reinterpret_cast<hatch_overlay_t*>(self)->on_message(window, message, wparam, lparam);
}

LRESULT hatch_overlay_t::on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND target = reinterpret_cast<HWND>(wparam);
  switch (message) {
    case WM_TIMER:
      if (wparam == 1 && !on_tick()) return 0;
      break;
    case overlay::attach_message: {
      hang_guard_t hang(control_guard_ms);
      lock_t guard(lock());
      attach(target);
      break;
    }
    case overlay::detach_message: {
      hang_guard_t hang(control_guard_ms);
      lock_t guard(lock());
      detach(target);
      break;
    }
    case overlay::size_message: {
      hang_guard_t hang(control_guard_ms);
      lock_t guard(lock());
      if (moving_hatch_t::window_t* w = find(target)) w->update_size();
      break;
    }
    case overlay::start_move_message: {
      POINT cursor = cursor_from_lparam(lparam);
      return start_move(target, cursor.x, cursor.y) ? 1 : 0;
    }
  }
  return ::DefSubclassProc(window, message, wparam, lparam);
}

bool hatch_overlay_t::on_tick() {
  if (owners_want_overlay()) {
    hang_guard_t hang(control_guard_ms);
    lock_t guard(lock());
    std::erase_if(windows_, [](const auto& w) { return !::IsWindow(w->target()); });
    return true;
  }
  for (int i = 0; i < owner_retries; ++i) {
    ::Sleep(10);
    if (owners_want_overlay()) return false;  // the tick stops early, without pruning
  }
  end_overlay();
}

bool hatch_overlay_t::owners_want_overlay() {
  bool wanted = false;
  for (HWND owner : {::FindWindowW(app_class_.c_str(), app_title_.c_str()),
                     ::FindWindowW(overlay::ch_div_class, overlay::ch_div_title)}) {
    if (owner && ::SendMessageW(owner, overlay::still_wanted_message, 0, 0) != 0) wanted = true;
  }
  return wanted;
}

bool hatch_overlay_t::is_owners_window(HWND target) {
  DWORD process = 0;
  if (!::GetWindowThreadProcessId(target, &process) || !process) return false;
  for (HWND owner : {::FindWindowW(app_class_.c_str(), app_title_.c_str()),
                     ::FindWindowW(overlay::ch_div_class, overlay::ch_div_title)}) {
    DWORD owner_process = 0;
    if (owner && ::GetWindowThreadProcessId(owner, &owner_process) && owner_process == process) return true;
  }
  return false;
}

void hatch_overlay_t::attach(HWND target) {
  // Only the owners' own windows: any other process could otherwise have the overlay park and move
  // windows that are not its own.
  if (!is_owners_window(target)) return;
  windows_.push_back(std::make_unique<moving_hatch_t::window_t>(this, target));
}

void hatch_overlay_t::detach(HWND target) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->target() == target; });
  if (it != windows_.end()) windows_.erase(it);
}

moving_hatch_t::window_t* hatch_overlay_t::find(HWND target) {
  for (auto& w : windows_)
    if (w->target() == target) return w.get();
  return nullptr;
}

bool hatch_overlay_t::start_move(HWND target, int x, int y) {
  hang_guard_t hang(control_guard_ms);
  lock_t guard(lock());
  moving_hatch_t::window_t* entry = find(target);
  if (!entry) {
    if (!is_owners_window(target)) return false;
    windows_.push_back(std::make_unique<moving_hatch_t::window_t>(this, target));
    entry = windows_.back().get();
  }
  return entry->prepare_move(x, y);
}

}  // namespace g_t
