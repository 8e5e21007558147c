// The address bar's two icon threads for its one shown path: the real icon and the overlay. A result is
// stored only while the path it was loaded for is still shown, and a load is done once whatever it
// yields, so a path without an icon is not asked for again.
#pragma once
#include "navigation/address_window.h"
#include "navigation/icon_thread.h"

namespace g_t {

struct bar_icon_job_base_t {
  explicit bar_icon_job_base_t(address_window_t* bar) : bar(bar) {}
  int wid() const { return bar->wid; }
  HWND window() const { return bar->hwnd(); }
  static constexpr UINT_PTR timer = 0;
  static constexpr bool below_normal = true;
  address_window_t* bar;
};

struct bar_icon_job_t : bar_icon_job_base_t {
  using bar_icon_job_base_t::bar_icon_job_base_t;
  bool pass(icon_binding_t& binding, const std::atomic<bool>& abort);
};

struct bar_overlay_job_t : bar_icon_job_base_t {
  using bar_icon_job_base_t::bar_icon_job_base_t;
  bool pass(icon_binding_t& binding, const std::atomic<bool>& abort);
};

class address_window_t::load_icon_thread_t : public icon_thread_t<bar_icon_job_t> {
 public:
  using icon_thread_t::icon_thread_t;
};
class address_window_t::load_icon_overlay_thread_t : public icon_thread_t<bar_overlay_job_t> {
 public:
  using icon_thread_t::icon_thread_t;
};

}  // namespace g_t
