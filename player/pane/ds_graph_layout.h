// Where the filter-graph viewer draws each filter of a playback process's graph: sources on the first
// row, each filter one row below the filter that feeds it, boxes left to right in drawing order. Any
// thread.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "player/view/player_view.h"

namespace g_t {

struct ds_graph_box_t {
  int item = 0;           // index in the graph list
  int row = 0;
  RECT rect{};            // in content coordinates
  bool has_parent = false;
  POINT parent{};         // the feeding box's bottom centre
};

struct ds_graph_layout_t {
  std::vector<ds_graph_box_t> boxes;
  SIZE extent{};  // the content's width and height
};

// At most this many rows are drawn: a deeper chain ends there.
constexpr int ds_graph_max_rows = 100;

// Boxes `box_height` high and `width_of(name)` wide. A filter already on the path from its root is not
// drawn again below itself, so a cycle under a root ends.
ds_graph_layout_t layout_ds_graph(const std::vector<player_view_t::ds_graph_item_t>& items, int box_height,
                                  const std::function<int(const std::wstring&)>& width_of);

}  // namespace g_t
