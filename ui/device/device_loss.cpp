// Seeing a lost graphics device, and making the device and its holders' objects again. UI thread; the
// holders' list is guarded, since a holder registers on the thread that makes it.
#include "ui/device/device_loss.h"

#include <dxgi.h>

#include <utility>
#include <vector>

#include "core/async/message_loop.h"
#include "core/base/cs.h"
#include "core/base/own_section.h"
#include "ui/device/dx11.h"
#include "ui/device/present.h"

namespace g_t {

namespace {

struct users_t {
  section_t section;
  std::vector<device_user_t*> list;
};

// Made once and never destroyed: holders may end after the program's static objects.
users_t& users() {
  static users_t* registered = new users_t;
  return *registered;
}

bool is_registered(device_user_t* user) {
  users_t& u = users();
  lock_t hold(u.section.get());
  for (device_user_t* each : u.list)
    if (each == user) return true;
  return false;
}

UINT_PTR remake_timer = 0;  // the thread timer of a remake that waits for the message loop

void CALLBACK on_remake_timer(HWND, UINT, UINT_PTR, DWORD) {
  call_for_loop([] {
    remake_device();
    return 0;
  });
}

BOOL CALLBACK redraw_all(HWND window, LPARAM) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

bool is_device_lost(HRESULT hr) {
  return hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET || hr == static_cast<HRESULT>(D2DERR_RECREATE_TARGET);
}

HRESULT check_device_result(HRESULT hr) {
  // A thread timer, which every loop of the thread dispatches (a modal one too), after the paints due.
  if (is_device_lost(hr) && !remake_timer) remake_timer = ::SetTimer(nullptr, 0, 0, on_remake_timer);
  return hr;
}

HRESULT end_draw(ID2D1RenderTarget* rt) { return check_device_result(device_calls.end_draw(rt)); }

device_user_t::device_user_t() : thread_(::GetCurrentThreadId()) {
  users_t& u = users();
  lock_t hold(u.section.get());
  u.list.push_back(this);
}

device_user_t::~device_user_t() {
  users_t& u = users();
  lock_t hold(u.section.get());
  for (auto it = u.list.begin(); it != u.list.end(); ++it) {
    if (*it == this) {
      u.list.erase(it);
      break;
    }
  }
}

void remake_device() {
  if (remake_timer) ::KillTimer(nullptr, std::exchange(remake_timer, 0));
  const DWORD thread = ::GetCurrentThreadId();
  std::vector<device_user_t*> mine;
  {
    users_t& u = users();
    lock_t hold(u.section.get());
    for (device_user_t* user : u.list)
      if (user->thread_ == thread) mine.push_back(user);
  }
  // A holder that a holder before it destroyed is skipped. No section is held while they run: they take
  // the program-wide one.
  auto each = [&](void (device_user_t::*call)()) {
    for (device_user_t* user : mine)
      if (is_registered(user)) (user->*call)();
  };
  each(&device_user_t::device_lost);
  dx11_t* dx = dx11_t::inst();
  dx->remake();
  each(&device_user_t::device_restored);
  dx->forget_lost_objects();
  ::EnumThreadWindows(thread, redraw_all, 0);
}

}  // namespace g_t
