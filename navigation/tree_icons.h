// The folder tree's three icon threads: fast indexes walked outward from the middle of the visible rows
// (timer 13), and real icons and overlays for the first visible row still lacking one (timers 10, 11).
#pragma once
#include <vector>

#include "navigation/icon_thread.h"
#include "navigation/tree_view.h"

namespace g_t {

// One collected item and its result.
struct tree_icon_entry_t {
  tree_view_t::item_t* item;  // one reference
  path_t path;
  uint32_t attributes;
  HICON icon = nullptr;
  int index = -1;
  bool by_type = false;
  int size = 0;
};

struct tree_icon_job_base_t {
  explicit tree_icon_job_base_t(tree_view_t* tree) : tree(tree) {}
  int wid() const { return tree->wid; }
  HWND window() const { return tree->hwnd(); }
  tree_view_t* tree;
  std::vector<tree_icon_entry_t> batch;
};

struct tree_fast_job_t : tree_icon_job_base_t {
  using tree_icon_job_base_t::tree_icon_job_base_t;
  static constexpr UINT_PTR timer = 13;
  static constexpr bool below_normal = false;
  static constexpr size_t batch_size = 32;
  bool pass(icon_binding_t& binding, const std::atomic<bool>& abort);
};

struct tree_icon_job_t : tree_icon_job_base_t {
  using tree_icon_job_base_t::tree_icon_job_base_t;
  static constexpr UINT_PTR timer = 10;
  static constexpr bool below_normal = true;
  bool pass(icon_binding_t& binding, const std::atomic<bool>& abort);
};

struct tree_overlay_job_t : tree_icon_job_base_t {
  using tree_icon_job_base_t::tree_icon_job_base_t;
  static constexpr UINT_PTR timer = 11;
  static constexpr bool below_normal = true;
  bool pass(icon_binding_t& binding, const std::atomic<bool>& abort);
};

class tree_view_t::load_icons_fast_thread_t : public icon_thread_t<tree_fast_job_t> {
 public:
  using icon_thread_t::icon_thread_t;
};
class tree_view_t::load_icons_thread_t : public icon_thread_t<tree_icon_job_t> {
 public:
  using icon_thread_t::icon_thread_t;
};
class tree_view_t::load_icons_overlay_thread_t : public icon_thread_t<tree_overlay_job_t> {
 public:
  using icon_thread_t::icon_thread_t;
};

}  // namespace g_t
