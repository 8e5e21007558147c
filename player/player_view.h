// The player view of a main window. So far only what it shares with its playback processes: the
// process handle type, the filter-graph item of command 31 and the notification-area sweep. Types
// only; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace g_t {

class player_view_t {
 public:
  class process_t;  // player/process.h

  // One filter of a playback process's graph, in the order the process listed them.
  struct ds_graph_item_t {
    using pin_t = std::pair<int32_t, int32_t>;  // (pin id, peer pin id or -1 when not connected)
    int32_t index = 0;
    std::wstring name;
    std::vector<pin_t> input_pins;
    std::vector<pin_t> output_pins;
  };

  // Sweeps the taskbar's notification area so that icons of playback processes that were killed
  // vanish. Any thread.
  static void cleanup_tasktray();
};

}  // namespace g_t
