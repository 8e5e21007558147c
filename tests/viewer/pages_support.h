// A viewer pane whose view holds a page list the test builds from pictures of known, unknown or failed
// sizes, with its loaders stopped so that the sizes stay as built. UI thread of the test.
#pragma once
#include <string>
#include <vector>

#include "tests/viewer/view_support.h"
#include "viewer/view/viewer_view.h"

namespace g_t::test {

// One page of a built list: its picture's size, or how its size stands.
struct page_t {
  int w = 600, h = 800;
  enum { known, unknown, failed } state = known;
};
inline page_t portrait() { return {600, 800}; }
inline page_t landscape() { return {800, 600}; }
inline page_t unknown_size() { return {0, 0, page_t::unknown}; }
inline page_t failed_load() { return {0, 0, page_t::failed}; }

struct pages_run_t : viewer_run_t {
  // The view placed at `width` x `height`, loaders stopped.
  pages_run_t(int width = 1200, int height = 700);
  ~pages_run_t();
  // Replaces the page list by `pages` ("C:\\book\\000.png", "001.png", ...) and shows `page`.
  void build(const std::vector<page_t>& pages, int page = 0);
  // The page modes and options of the pane.
  void options(int page_mode, bool right_to_left = false, bool cover_alone = false, bool divide = false);
  // The tool strip set for a zoom of `percent` (fit off), or -1 for the plain fit.
  void zoom(int percent);
  int n() const { return static_cast<int>(view()->items.size()); }
  static std::wstring page_path(int i);
};

}  // namespace g_t::test
