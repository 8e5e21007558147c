// The replies of a playback process that carry a count: stream records (5), the channel divider's
// text (27) and the graph description (31). Counts from the process are checked against what any
// honest reply holds; a larger one counts as a short reply and leaves the pipe out of step. Under cs.
#include <cstring>
#include <cwchar>

#include "core/async/async_errors.h"
#include "core/base/cs.h"
#include "player/process/process.h"
#include "player/process/process_scopes.h"

namespace g_t {

namespace {

constexpr size_t stream_name_units = sizeof(player_source_stream_t::name) / sizeof(wchar_t);

}  // namespace

void player_view_t::process_t::free_source_streams(std::vector<player_source_stream_t*>* streams) {
  for (player_source_stream_t* s : *streams) delete s;
  streams->clear();
}

void player_view_t::process_t::get_source_streams_async(std::vector<player_source_stream_t*>* out) {
  ref_t ref(this);
  free_source_streams(out);
  waited([&] {
    uint32_t count = 0;
    send(player_cmd_get_source_streams);
    if (!read_u32(&count)) return;
    if (static_cast<int32_t>(count) <= 0 || count > player_max_streams) {
      if (count != 0) out_of_step();
      return;
    }
    for (uint32_t i = 0; i < count; ++i) {
      auto* record = new player_source_stream_t{};
      if (!read(record, sizeof *record)) {
        delete record;
        free_source_streams(out);
        failed();
      }
      // The name is shown and compared as a string: it ends within its field, whatever came.
      record->name[stream_name_units - 1] = L'\0';
      out->push_back(record);
    }
  });
}

bool player_view_t::process_t::read_info(std::wstring* text) {
  uint32_t n = 0;
  send(player_cmd_get_ch_div_info);
  if (!read_u32(&n)) return false;
  if (n > player_max_info_text) {
    out_of_step();
    return false;
  }
  std::wstring units(n, L'\0');
  if (!read(units.data(), static_cast<int>(n * sizeof(wchar_t)))) return false;
  if (n >= 1) *text = units.substr(0, ::wcsnlen(units.c_str(), n));
  return true;
}

void player_view_t::process_t::get_ds_graph(std::vector<ds_graph_item_t>* out) {
  ref_t ref(this);
  out->clear();
  lock_t l(&cs);
  send(player_cmd_get_ds_graph);
  player_graph_t graph;
  if (!decode_player_graph([this](void* bytes, size_t count) { return read(bytes, static_cast<int>(count)); },
                           &graph)) {
    out_of_step();
    return;
  }
  out->reserve(graph.size());
  for (size_t i = 0; i < graph.size(); ++i) {
    ds_graph_item_t item;
    item.index = static_cast<int32_t>(i);
    item.name = graph[i].name.substr(0, ::wcsnlen(graph[i].name.c_str(), graph[i].name.size()));
    for (const player_graph_pin_t& p : graph[i].inputs)
      item.input_pins.emplace_back(static_cast<int32_t>(p.id), static_cast<int32_t>(p.peer));
    for (const player_graph_pin_t& p : graph[i].outputs)
      item.output_pins.emplace_back(static_cast<int32_t>(p.id), static_cast<int32_t>(p.peer));
    out->push_back(std::move(item));
  }
}

}  // namespace g_t
