// The graph description of player command 31, written by the playback process and read by the main
// program; any thread.
#include "core/clients/player_protocol.h"

#include "core/base/bytes.h"

namespace g_t {

namespace {

// No graph has more filters or pins than this; a larger count means the two ends are out of step.
constexpr uint32_t max_graph_items = 65536;
constexpr uint32_t max_filter_name = 128;  // characters of the filter information's name

void append_pins(byte_vector_t& out, const std::vector<player_graph_pin_t>& pins) {
  append_u32(out, static_cast<uint32_t>(pins.size()));
  for (const player_graph_pin_t& p : pins) {
    append_u32(out, p.id);
    append_u32(out, p.peer);
  }
}

bool read_u32(const player_read_t& read, uint32_t* v) { return read(v, sizeof *v); }

bool read_pins(const player_read_t& read, std::vector<player_graph_pin_t>* pins) {
  uint32_t n = 0;
  if (!read_u32(read, &n) || n > max_graph_items) return false;
  pins->resize(n);
  for (player_graph_pin_t& p : *pins)
    if (!read_u32(read, &p.id) || !read_u32(read, &p.peer)) return false;
  return true;
}

}  // namespace

std::vector<uint8_t> encode_player_graph(const player_graph_t& graph) {
  byte_vector_t out;
  append_u32(out, static_cast<uint32_t>(graph.size()));
  for (const player_graph_filter_t& f : graph) {
    append_text(out, f.name);
    append_pins(out, f.inputs);
    append_pins(out, f.outputs);
  }
  return out;
}

bool decode_player_graph(const player_read_t& read, player_graph_t* graph) {
  uint32_t count = 0;
  if (!read_u32(read, &count) || count > max_graph_items) return false;
  graph->assign(count, {});
  for (player_graph_filter_t& f : *graph) {
    uint32_t n = 0;
    if (!read_u32(read, &n) || n > max_filter_name) return false;
    std::wstring name(n + 1, L'\0');
    if (!read(name.data(), name.size() * sizeof(wchar_t)) || name[n] != L'\0') return false;
    name.resize(n);
    f.name = std::move(name);
    if (!read_pins(read, &f.inputs) || !read_pins(read, &f.outputs)) return false;
  }
  return true;
}

}  // namespace g_t
