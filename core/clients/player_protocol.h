// The player pipe between the main program and one playback process: command codes, the stream
// record that command 5 sends and the graph description of command 31, shared by both ends. Plain
// values and pure functions; any thread.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace g_t {

constexpr const wchar_t* player_pipe_suffix = L"_player";
constexpr const wchar_t* player_exe_name = L"velkin_player_player.exe";

// Every field is a little-endian 32-bit value unless said otherwise. Positions and durations are in
// units of 100 ms on the wire.
enum player_cmd_t : uint32_t {
  player_cmd_set_window = 0,                // u32 window handle
  player_cmd_set_position_async = 1,        // u32 position
  player_cmd_get_position = 2,              // -> u32 position
  player_cmd_get_duration = 3,              // -> u32
  player_cmd_get_state = 4,                 // -> u32 0 stopped or ended, 1 paused, 2 running
  player_cmd_get_source_streams = 5,        // -> u32 count, count stream records
  player_cmd_set_source_stream_async = 6,   // u32 stream index
  player_cmd_set_audio_output = 7,          // u32 n, n bytes of the audio-output record -> u32
  player_cmd_update_audio_output = 8,       // the same -> u32
  player_cmd_set_path = 9,                  // u32 time-out ms, path, u32 start -> u32
  player_cmd_set_mem = 10,                  // u32 time-out ms, u32 n, n bytes, u32 start -> u32
  player_cmd_init_graph = 11,               // u32 time-out ms -> u32
  player_cmd_play = 12,                     // -> u32
  player_cmd_pause_async = 13,
  player_cmd_terminate = 14,                // u32 keep_renderer
  player_cmd_set_volume_async = 15,         // i32 hundredths of a decibel
  player_cmd_get_volume = 16,               // -> i32
  player_cmd_set_mute_async = 17,           // u32
  player_cmd_get_mute = 18,                 // -> u32
  player_cmd_is_wasapi_e_ = 19,             // -> u32
  player_cmd_get_audio_dev_type = 20,       // -> u32 0 none, 1 shared, 2 exclusive
  player_cmd_set_pre_volume_async = 21,     // i32 gain x 1000
  player_cmd_get_pre_volume = 22,           // -> i32 gain x 1000
  player_cmd_is_video = 23,                 // -> u32
  player_cmd_set_window_size = 24,          // i32 width, i32 height
  player_cmd_repaint_video = 25,            // -> u32
  player_cmd_get_ch_div_levels = 26,        // -> 8 f64
  player_cmd_get_ch_div_info = 27,          // -> u32 n with the NUL, n UTF-16 units
  player_cmd_set_ds_filter = 28,            // u32 count, count x (u32 n with the NUL, n units)
  player_cmd_reopen = 29,                   // u32 time-out ms, path -> u32
  player_cmd_set_is_soft_volume_async = 30, // u32
  player_cmd_get_ds_graph = 31,             // -> graph description
  player_cmd_set_timeout = 32,              // u32 time-out ms
};
constexpr uint32_t player_cmd_last = player_cmd_set_timeout;

// Wire positions are 100 ms; graph times are 100 ns.
constexpr int64_t player_position_unit = 1000000;
constexpr uint32_t player_no_position = 0xFFFFFFFFu;  // commands 2 and 3 without a seeking interface
constexpr uint32_t player_no_peer = 0xFFFFFFFFu;      // command 31: a pin without a listed peer

// Longest path a request may carry (characters, without the NUL), and the bounds of command 28.
constexpr uint32_t player_max_path = 32767;
constexpr uint32_t player_max_filter_names = 4096;
constexpr uint32_t player_max_filter_name = 4096;  // units with the NUL
// Command 10 carries at most this many bytes.
constexpr uint32_t player_max_item_bytes = 0x7FFFFFFFu;
// Most records command 5 lists and most units (NUL included) of command 27's text; a larger count means
// the two ends are out of step.
constexpr uint32_t player_max_streams = 4096;
constexpr uint32_t player_max_info_text = 65536;

// One stream of the source's stream selector, sent as is by command 5 (4152 bytes).
#pragma pack(push, 1)
struct player_source_stream_t {
  uint8_t has_media_type;  // 1 when the stream reported a media type
  uint8_t pad0[3];
  GUID majortype;          // meaningful only with has_media_type
  GUID subtype;
  uint32_t flags;          // as the selector reports them (enabled, exclusive)
  uint32_t locale;
  uint32_t group;          // streams of one group exclude each other
  wchar_t name[2048];      // at most 2047 characters and a NUL
  uint32_t index;          // the stream's index in the selector
  uint8_t selected;        // set by command 6
  uint8_t pad1[3];
};
#pragma pack(pop)
static_assert(sizeof(wchar_t) == 2, "names are UTF-16");
static_assert(sizeof(player_source_stream_t) == 4152, "the record's wire size");
static_assert(offsetof(player_source_stream_t, name) == 48 && offsetof(player_source_stream_t, index) == 4144,
              "the record's wire layout");

// Command 31's reply: the graph's filters with their pins; pin ids count over all pins of all
// filters from 0, a peer id names the connected pin or is player_no_peer.
struct player_graph_pin_t {
  uint32_t id = 0, peer = player_no_peer;
};
struct player_graph_filter_t {
  std::wstring name;
  std::vector<player_graph_pin_t> inputs, outputs;
};
using player_graph_t = std::vector<player_graph_filter_t>;

// The reply's bytes: u32 filter count, then per filter u32 name length without the NUL, the name with
// its NUL, u32 input count, (id, peer) pairs, u32 output count, (id, peer) pairs.
std::vector<uint8_t> encode_player_graph(const player_graph_t& graph);
// Reads a reply of that form through `read` (which fills exactly the bytes asked for, or fails); false
// when a read fails, a name lacks its NUL or a count is beyond any graph.
using player_read_t = std::function<bool(void* bytes, size_t count)>;
bool decode_player_graph(const player_read_t& read, player_graph_t* graph);

}  // namespace g_t
