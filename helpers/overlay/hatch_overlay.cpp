// The overlay process object: building, the lock, late frames and the end at process exit. UI thread,
// but frame_arrived, which capture threads call.
#include "helpers/overlay/hatch_overlay.h"

#include <commctrl.h>

#include <cstdlib>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/base/window_class.h"
#include "helpers/overlay/messages.h"
#include "helpers/overlay/moving_window.h"
#include "helpers/overlay/overlay_exit.h"

namespace g_t {
namespace {

hatch_overlay_t* the_overlay = nullptr;  // set once on the UI thread, before any capture runs

}  // namespace

hatch_overlay_t::hatch_overlay_t() = default;

hatch_overlay_t& hatch_overlay_t::inst() {
  static hatch_overlay_t* built = [] {
    the_overlay = new hatch_overlay_t;
    the_overlay->init();
    std::atexit(destroy);
    return the_overlay;
  }();
  return *built;
}

hatch_overlay_t* hatch_overlay_t::existing() { return the_overlay; }

CRITICAL_SECTION* hatch_overlay_t::lock() {
  static CRITICAL_SECTION* cs = [] {
    auto* section = new CRITICAL_SECTION;  // never deleted: a late frame may still take it at exit
    ::InitializeCriticalSection(section);
    return section;
  }();
  return cs;
}

void hatch_overlay_t::init() {
  capture = make_capture_system();
  if (!capture->is_supported()) quick_exit_process(0);
  app_class_ = make_app_derived_name(L"", L"_app_window_t", class_name_capacity);
  app_title_ = make_app_derived_name(L"", L"_app_window");
  if (!gpu.init() || !capture->init(gpu.device.get()) || !make_control_window()) end_overlay();
}

bool hatch_overlay_t::make_control_window() {
  register_plain_window_class(overlay::control_class);
  control_ = ::CreateWindowExW(0, overlay::control_class, overlay::control_title, WS_OVERLAPPEDWINDOW, 0, 0, 16, 16,
                               nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  return control_ && ::SetWindowSubclass(control_, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this)) &&
         ::SetTimer(control_, 1, 1000, nullptr);
}

void hatch_overlay_t::destroy() {
  lock_t guard(lock());
  hatch_overlay_t* self = the_overlay;
  if (!self || self->destroyed_) return;
  self->destroyed_ = true;
  self->windows_.clear();
  if (self->control_) {
    ::RemoveWindowSubclass(self->control_, subclass_proc, 1);
    ::DestroyWindow(self->control_);
    self->control_ = nullptr;
  }
  self->capture.reset();
  self->gpu = hatch_gpu_t{};
}

void hatch_overlay_t::frame_arrived(uint64_t token) {
  lock_t guard(lock());
  hatch_overlay_t* self = the_overlay;
  // A frame of a capture that has been closed, or announced while the process ends, is dropped.
  if (!self || self->destroyed_ || token == 0) return;
  for (auto& w : self->windows_) {
    if (w->capture_token() == token) {
      w->on_frame_arrived();
      return;
    }
  }
}

void hatch_overlay_t::complete_ending_moves() {
  lock_t guard(lock());
  for (auto& w : windows_) ::SendMessageW(w->copy_window(), overlay::end_move_message, 0, 0);
}

}  // namespace g_t
