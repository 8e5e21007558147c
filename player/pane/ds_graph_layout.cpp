// The filter-graph viewer's layout. Any thread.
#include "player/pane/ds_graph_layout.h"

#include <algorithm>

namespace g_t {

namespace {

using items_t = std::vector<player_view_t::ds_graph_item_t>;

bool is_root(const player_view_t::ds_graph_item_t& item) {
  return std::none_of(item.input_pins.begin(), item.input_pins.end(),
                      [](const auto& pin) { return pin.second != -1; });
}

struct layouter_t {
  const items_t& items;
  int height;
  const std::function<int(const std::wstring&)>& width_of;
  ds_graph_layout_t out;
  int row_x[ds_graph_max_rows] = {};
  std::vector<int> path;

  void draw(int index, int row, const POINT* parent) {
    if (row >= ds_graph_max_rows) return;
    if (std::find(path.begin(), path.end(), index) != path.end()) return;
    const auto& item = items[static_cast<size_t>(index)];
    const int w = width_of(item.name) + 32;
    const int x = row_x[row] + 16, y = (height + 16) * row + 16;
    ds_graph_box_t box;
    box.item = index;
    box.row = row;
    box.rect = {x, y, x + w, y + height};
    if (parent) box.has_parent = true, box.parent = *parent;
    out.boxes.push_back(box);
    row_x[row] += w + 16;
    out.extent.cx = std::max<LONG>(out.extent.cx, x + 16 + w);
    out.extent.cy = std::max<LONG>(out.extent.cy, y + height + 16);
    const POINT bottom = {x + w / 2, y + height};
    path.push_back(index);
    for (const auto& pin : item.output_pins) {
      for (size_t i = 0; i < items.size(); ++i) {
        const auto& inputs = items[i].input_pins;
        if (std::any_of(inputs.begin(), inputs.end(), [&](const auto& in) { return in.second == pin.first; })) {
          draw(static_cast<int>(i), row + 1, &bottom);
          break;
        }
      }
    }
    path.pop_back();
  }
};

}  // namespace

ds_graph_layout_t layout_ds_graph(const items_t& items, int box_height,
                                  const std::function<int(const std::wstring&)>& width_of) {
  layouter_t l{items, box_height, width_of, {}, {}, {}};
  for (size_t i = 0; i < items.size(); ++i)
    if (is_root(items[i])) l.draw(static_cast<int>(i), 0, nullptr);
  return l.out;
}

}  // namespace g_t
