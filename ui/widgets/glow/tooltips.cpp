// Tooltip windows: sharing, creation and the window's messages. UI thread.
#include "ui/widgets/glow/tooltips.h"

#include <algorithm>
#include <utility>

#include "core/base/trace.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"
#include "ui/widgets/ui_clock.h"

namespace g_t {

namespace {

// Shares one tip window among the tooltips_t objects that agree on main window and repeat mode,
// and runs it with two timers. The delay timer's tick places and shows the window and starts the
// fade timer, whose ticks call fade_step(). The glow follows through WM_WINDOWPOSCHANGED,
// whichever call showed, moved or hid the tip. The topmost setting is kept here so that windows
// created later take it on too.
bool g_topmost = false;

void place_in_z_order(HWND tip, bool topmost) {
  ::SetWindowPos(tip, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

// Holds plain pointers that it does not own: a tip window is added by the tooltips_t that creates
// it and removed by its own destructor.
std::vector<tooltips_impl_t*>& tooltips_impl_t::list() {
  static std::vector<tooltips_impl_t*> tips;
  return tips;
}

// Three buttons of one main window with the same repeat mode end up with one window and three
// uses. The owner is passed on only when a window is created; a later sharer's owner is ignored.
tooltips_t::tooltips_t(main_window_base_t* mw, HWND owner, bool quick_repeat) {
  for (tooltips_impl_t* t : tooltips_impl_t::list()) {
    if (t->mw == mw && t->quick_repeat == quick_repeat) {
      ++t->ref_count;
      impl = t;
      return;
    }
  }
  impl = new tooltips_impl_t(mw, owner);
  impl->quick_repeat = quick_repeat;
  tooltips_impl_t::list().push_back(impl);
}

tooltips_t::~tooltips_t() {
  if (--impl->ref_count == 0) delete impl;
}

// Changes the windows that exist now; the stored flag covers those still to come.
void tooltips_t::set_topmost(bool on) {
  g_topmost = on;
  for (tooltips_impl_t* t : tooltips_impl_t::list()) place_in_z_order(t->handle.get(), on);
}

tooltips_impl_t::tooltips_impl_t(main_window_base_t* mw, HWND owner) : mw(mw), owner(owner) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  swallows_key_menu = false;
  window_class_t options;
  options.background = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  register_class(L"tooltips_t", options);
  PROG_TRACE(handle.reset(::CreateWindowExW(WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                            L"tooltips_t", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                            ::GetModuleHandleW(nullptr), nullptr)),
             "handle.reset( ::CreateWindowEx( WS_EX_TRANSPARENT|WS_EX_LAYERED|WS_EX_NOACTIVATE|WS_EX_TOOLWINDOW, "
             "L\"tooltips_t\", L\"\", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ::GetModuleHandle( nullptr ), "
             "nullptr ) )");
  // A layered window does not appear until its attributes are set, so full opacity is given once
  // at creation.
  PROG_AS("::SetLayeredWindowAttributes( handle, 0, 0xFF, LWA_ALPHA );",
          ::SetLayeredWindowAttributes(handle.get(), 0, 0xFF, LWA_ALPHA));
  rt = dx11_t::inst()->d2d_render_target.get();
  subclass();
  if (g_topmost) place_in_z_order(handle.get(), true);
}

// The timers are stopped and the glow returned to its pool while the window still exists. Leaving
// the list matters because a later tooltips_t would otherwise find and share a deleted object.
tooltips_impl_t::~tooltips_impl_t() {
  ::KillTimer(handle.get(), delay_timer);
  ::KillTimer(handle.get(), fade_timer);
  if (shadow) std::exchange(shadow, nullptr)->release();
  destroy();
  auto& tips = list();
  tips.erase(std::remove(tips.begin(), tips.end(), this), tips.end());
}

void tooltips_impl_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  font.set(scale(18));
  margin = scale(3);
}

// Stopping the delay timer cancels a tip that is still waiting to appear. Hiding the window sends
// WM_WINDOWPOSCHANGED, whose handler gives the glow back, so that is not done here.
void tooltips_impl_t::hide() {
  ::KillTimer(handle.get(), delay_timer);
  ::KillTimer(handle.get(), fade_timer);
  ::ShowWindow(handle.get(), SW_HIDE);
}

LRESULT tooltips_impl_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      // Windows timers repeat, so the delay timer is killed at its first tick to act once.
      if (wparam == delay_timer) {
        ::KillTimer(handle.get(), delay_timer);
        place_and_show();
        ::SetTimer(handle.get(), fade_timer, 33, nullptr);
        // The fade is timed from here, after the window has been placed, so the delay does not
        // count towards it.
        fade_start = ui_now();
        shown = true;
      } else if (wparam == fade_timer) {
        fade_step();
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      // Shown by SetWindowPos (so no WM_SHOWWINDOW comes), moved while up (a slider's tooltip follows the
      // pointer), or hidden.
      const UINT flags = reinterpret_cast<const WINDOWPOS*>(lparam)->flags;
      // False only when both flags are set, as in place_in_z_order(), which changes the stacking
      // alone. A plain move carries SWP_NOSIZE without SWP_NOMOVE and so counts.
      const bool moved = (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
      if (flags & SWP_HIDEWINDOW) {
        if (shadow) std::exchange(shadow, nullptr)->release();
      } else if (::IsWindowVisible(handle.get())) {
        if (!shadow) {
          // The fade brings the glow up with the text.
          shadow = shadow_window_t::attach(mw, mw ? mw->get_handle() : nullptr, handle.get(), dpi, 0);
        } else if (moved) {
          // The glow goes along instead of staying around the place the tooltip left.
          RECT rect;
          ::GetWindowRect(handle.get(), &rect);
          // Uses the tip's current alpha, since update() would draw the glow at full opacity in
          // the middle of a fade.
          shadow->attach(handle.get(), dpi, &rect, alpha, false);
        }
      }
      break;
    }
    case WM_PAINT: paint(); return 0;
    // The default handling would destroy the window while tooltips_t objects still share it.
    case WM_CLOSE: return 0;
    case WM_NCACTIVATE:
      // The frame keeps its active caption while its tooltip shows.
      if (wparam && mw) ::SendMessageW(mw->get_handle(), WM_NCACTIVATE, wparam, 0);
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
