// The address pop-up's three icon threads. Each walks the rows outward from its own scan position,
// no further than `icon_range` steps: fast indexes (timer 10), real icons (timer 10) and overlays
// (timer 11). Closing the list sets `abort`, which ends a round after its batch.
#pragma once
#include <vector>

#include "navigation/address_popup.h"
#include "navigation/icon_thread.h"

namespace g_t {

struct popup_icon_entry_t {
  address_popup_t::item_t* row;  // one reference
  path_t path;
  HICON icon = nullptr;
  int index = -1;
};

struct popup_icon_job_base_t {
  popup_icon_job_base_t(address_popup_t* popup, int cursor) : popup(popup), cursor(cursor) {}
  int wid() const { return popup->wid; }
  HWND window() const { return popup->hwnd(); }
  // Collects up to `capacity` rows for which `needs` holds, walking at most `limit` steps (under the
  // lock); nothing while `abort` is set.
  template <class needs_t>
  void collect(std::vector<popup_icon_entry_t>& out, size_t capacity, int limit, const std::atomic<bool>& abort,
               needs_t needs);
  address_popup_t* popup;
  int cursor;  // which of the pop-up's scan positions
  std::vector<popup_icon_entry_t> batch;
};

struct popup_fast_job_t : popup_icon_job_base_t {
  explicit popup_fast_job_t(address_popup_t* popup) : popup_icon_job_base_t(popup, 0) {}
  static constexpr UINT_PTR timer = 10;
  static constexpr bool below_normal = false;
  bool pass(icon_binding_t& binding, const std::atomic<bool>& abort);
};

struct popup_icon_job_t : popup_icon_job_base_t {
  explicit popup_icon_job_t(address_popup_t* popup) : popup_icon_job_base_t(popup, 1) {}
  static constexpr UINT_PTR timer = 10;
  static constexpr bool below_normal = true;
  bool pass(icon_binding_t& binding, const std::atomic<bool>& abort);
};

struct popup_overlay_job_t : popup_icon_job_base_t {
  explicit popup_overlay_job_t(address_popup_t* popup) : popup_icon_job_base_t(popup, 2) {}
  static constexpr UINT_PTR timer = 11;
  static constexpr bool below_normal = true;
  bool pass(icon_binding_t& binding, const std::atomic<bool>& abort);
};

class address_popup_t::load_icons_fast_thread_t : public icon_thread_t<popup_fast_job_t> {
 public:
  using icon_thread_t::icon_thread_t;
};
class address_popup_t::load_icons_thread_t : public icon_thread_t<popup_icon_job_t> {
 public:
  using icon_thread_t::icon_thread_t;
};
class address_popup_t::load_icons_overlay_thread_t : public icon_thread_t<popup_overlay_job_t> {
 public:
  using icon_thread_t::icon_thread_t;
};

}  // namespace g_t
