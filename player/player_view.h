// The player view of a main window: the window that keeps what it is given to play, the process
// handle type it shares with its playback processes, the filter-graph item of command 31 and the
// notification-area sweep. UI thread, except is_ignore_path, the types and the sweep (any thread).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
  // Fills the audio-output lists, the first time the player layout is shown.
  bool init_audio_outputs(void* process);

  // No folder, and the extension of its display name is on the setting `player_ignore_exts`.
  static bool is_ignore_path(path_t* path);
  // The same test against a ";"-separated list.
  static bool is_ignored_name(const wchar_t* name, const std::wstring& ignore_exts);

  std::vector<path_t> paths;  // what the view plays
  bool audio_outputs_done = false;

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
