// The player view of a main window: the window that keeps what it is given to play, the process
// handle type it shares with its playback processes, the filter-graph item of command 31 and the
// notification-area sweep. UI thread, except is_ignore_path, the types and the sweep (any thread).
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/audio_output.h"
#include "filesys/path_t.h"
#include "ui/widgets/filled_window.h"

namespace g_t {

class player_view_t : public filled_window_t {
 public:
  player_view_t(HWND parent, int window_index);

  // Plays one path; raises failed_t when its file is gone.
  void set_path_async(path_t path, bool, bool, bool, int length);
  // Plays a list; raises failed_t when the first file is gone.
  void set_paths_async(path_t** list, int count);
  void reset();
  // Stores the player's state before the window goes away.
  void on_exit_save();
  class process_t;  // player/process.h

  // Rebuilds `outputs`: the renderers and endpoints by name, then one channel-divider output per profile
  // of the settings. Selection and values carry over by name from the previous list; a list built from
  // nothing selects the output named by `player_audio_output`; with none selected the first is. Sets
  // `audio_outputs_done`. Sending the choice to a process is not built yet: returns false.
  bool init_audio_outputs(process_t* process);

  // No folder, and the extension of its display name is on the setting `player_ignore_exts`.
  static bool is_ignore_path(path_t* path);
  // The same test against a ";"-separated list.
  static bool is_ignored_name(const wchar_t* name, const std::wstring& ignore_exts);

  std::vector<path_t> paths;  // what the view plays
  bool audio_outputs_done = false;
  std::vector<std::unique_ptr<player_audio_output_t>> outputs;  // in menu order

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

// The first output of `view` named `old_name` (without regard to case) takes `new_name`, then the list is
// rebuilt: an output chosen under a profile's old name stays chosen under its new one.
void rename_audio_output(player_view_t* view, const std::wstring& old_name, const std::wstring& new_name);

}  // namespace g_t
