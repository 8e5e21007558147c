// The player view of a main window: the window the playback process draws into and everything the
// main program knows about the item being played (process, prepared next item, outputs, filter
// profile, streams, playlist entry), the openers, starts, poll and playlist walks. UI thread, except
// the preload worker (pool thread), is_ignore_path, the types and the notification-area sweep.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/clients/player_protocol.h"
#include "core/settings/audio_output.h"
#include "core/settings/ds_filter.h"
#include "core/threads/memory_mapped_file.h"
#include "filesys/paths/path_t.h"
#include "ui/widgets/frame/filled_window.h"

namespace g_t {

struct pl_item_t;
class player_window_t;

class player_view_t : public filled_window_t {
 public:
  explicit player_view_t(player_window_t* pw);
  ~player_view_t() override;

  class process_t;  // player/process/process.h
  class ds_graph_viewer_t;  // player/pane/ds_graph_viewer.h
  class drop_target_t;      // player/view/player_drop.h
  class drop_source_t;
  class load_thumb_thread_t;  // player/view/load_thumb_thread.h

  // One filter of a playback process's graph, in the order the process listed them.
  struct ds_graph_item_t {
    using pin_t = std::pair<int32_t, int32_t>;  // (pin id, peer pin id or -1 when not connected)
    int32_t index = 0;
    std::wstring name;
    std::vector<pin_t> input_pins;
    std::vector<pin_t> output_pins;
  };

  struct source_stream_t {
    player_source_stream_t record{};
    bool selected = false;
  };
  // The streams of one group number, in the process's order, and their pop-up menu.
  struct source_group_t {
    source_group_t();
    ~source_group_t();
    source_group_t(const source_group_t&) = delete;
    source_group_t& operator=(const source_group_t&) = delete;
    // Fills the menu with the stream names, the selected ones checked.
    void update_menu();
    std::vector<std::unique_ptr<source_stream_t>> streams;
    HMENU menu = nullptr;
  };
  using outputs_t = std::vector<std::unique_ptr<player_audio_output_t>>;
  using groups_t = std::vector<std::unique_ptr<source_group_t>>;

  // A prepared next item; the view's list and its worker each hold a reference.
  struct preload_t {
    void add_ref() { ++ref_count; }
    void release();
    std::atomic<uint32_t> ref_count{1};
    std::wstring path_text;          // empty when played from memory
    void* memory = nullptr;          // the item's bytes (owned: freed with free())
    int size = 0;
    process_t* process = nullptr;    // counted reference
    std::atomic<int> status{0};      // 0 being prepared, 1 ready, 2 failed
    std::atomic<bool> cancelled{false};
    groups_t source_groups;
    outputs_t outputs;
    // What the worker reads of the view, copied under `lock` when the preload is made.
    HWND handle = nullptr;
    bool has_ds_filter = false;
    ds_filter_t ds_filter;
    outputs_t view_outputs;
    groups_t view_groups;
    ~preload_t();
  };

  // --- Lifetime and state.
  void reset();
  void on_exit_save();
  void update_ignore_exts();
  // No folder, and the extension of its display name is on the setting `player_ignore_exts` (read
  // under the settings' lock: the main window classifies paths on pool threads). Any thread.
  static bool is_ignore_path(path_t* p);
  // The same test against a ";"-separated list.
  static bool is_ignored_name(const wchar_t* name, const std::wstring& ignore_exts);
  // Sweeps the taskbar's notification areas so that icons of ended processes vanish. Any thread.
  static void cleanup_tasktray();
  // The sweep of one toolbar window: the posted mouse points, row by row.
  static void sweep_toolbar(HWND toolbar);

  // --- Opening items (async operations).
  void set_path_async(path_t path, bool reuse_entry, bool keep_preloads, bool preload_only, int shuffle_depth);
  void set_paths_async(path_t** paths, int count);
  void set_folder_path_async(path_t path, bool reuse_entry, int shuffle_depth);
  void play_async(path_t path, unsigned start, bool reuse_entry, bool keep_preloads, bool preload_only,
                  int shuffle_depth);

  // --- Preloads and renderers.
  void preload(const wchar_t* path_text, void* memory, int size);
  process_t* take_preload(const wchar_t* source_text);
  void release_preloads();
  // Releases `dropped` and the process reference `dropped_process` on a pool thread (the processes end
  // there); counted in pending_preload_releases.
  void release_on_pool(std::vector<preload_t*> dropped, process_t* dropped_process = nullptr);
  void kill_stale_renderer();
  // The same for the view window `view`; any thread.
  static void kill_stale_renderer_of(HWND view);
  // The renderer program that kill_stale_renderer may end ("velkin_player_wasapi_renderer.exe" in
  // the program folder; tests point it elsewhere).
  static std::wstring& renderer_program();

  // --- Outputs.
  bool init_audio_outputs(process_t* process);
  bool init_audio_outputs_preload(preload_t* preload);
  void set_audio_output_async(int index);
  void update_audio_output(const player_audio_output_t* output);
  void update_audio_output_async(const player_audio_output_t* output);
  void update_ch_div_params(const ch_div_params_t* params);
  void update_ch_div_params_async(const ch_div_params_t* params);
  // The new list from the system's renderers and endpoints, the profiles and the previous list.
  static void build_outputs(const outputs_t* previous, bool stored_pre_volume, outputs_t* out);

  // --- Filter profile and streams.
  bool get_ds_filter(ds_filter_t* out);
  void set_ds_filter_async(const wchar_t* name);
  void init_source_streams_async(process_t* process);
  void init_source_streams_preload(preload_t* preload);
  // Groups `records` by group number and carries the choices of `previous` over.
  static void build_groups(const std::vector<player_source_stream_t*>& records, const groups_t& previous,
                           groups_t* out);

  // --- Poll, end of item and playlist walks.
  // The timer's tick: asks the process on a pool thread, which hands the answers to finish_poll.
  void poll();
  // Judges the answers of poll number `seq` (the end of the item, the preload trigger, the tool bar).
  void finish_poll(uint32_t seq, process_t* p);
  void stop(bool ended, bool cancel_others);
  pl_item_t* get_item_async(pl_item_t* item, bool resume, bool reverse);
  static pl_item_t* get_shuffle_next(std::vector<pl_item_t*>& children, int after);
  static pl_item_t* get_shuffle_prev(std::vector<pl_item_t*>& children, int before);
  pl_item_t* next_item_async(pl_item_t* item, bool ascend, bool ignore_play_mode, bool preload_only);
  pl_item_t* prev_item_async(pl_item_t* item, bool ignore_play_mode);
  void next_async(bool ignore_play_mode, bool keep_preloads, bool preload_only);
  void prev_async();

  player_window_t* pw;
  outputs_t outputs;
  groups_t source_groups;
  process_t* process = nullptr;  // counted reference
  std::vector<preload_t*> preloads;  // counted references; at most one
  path_t path;
  pl_item_t* current_item = nullptr;  // counted reference
  bool thumb_ready = false;
  bool is_video = false;
  bool is_anime_pic = false;
  bool poll_busy = false;  // from the tick until its answers have been judged
  uint32_t poll_seq = 0;   // the number of the latest poll
  bool next_busy = false;
  bool prev_busy = false;
  uint32_t play_start_time = 0;
  uint32_t last_position = 0;
  int stall_count = 0;
  uint32_t last_repaint_time = 0;
  // The size and the repaint that the window could not send while another exchange held the pipe; the
  // next poll sends them.
  bool size_owed = false;
  bool repaint_owed = false;
  void send_owed_exchanges();
  bool cursor_shown = true;
  // A drag is over the view: painted as a frame in the highlight colour.
  bool drop_highlight = false;
  void set_drop_highlight(bool on);
  int pre_volume = 1000;
  std::wstring ds_filter_name;
  std::atomic<unsigned> pending_preload_releases{0};
  std::vector<ds_graph_item_t> ds_graph_items;
  std::vector<std::wstring> ignore_exts;
  CRITICAL_SECTION* lock;
  bool audio_outputs_done = false;  // the output list has been built once

  // --- The window: input, cursor and drawing.
  // Where a picture of pic_w x pic_h goes in a client area of client_w x client_h: as high as the
  // view, or as wide when that is too wide, centred, keeping its proportions.
  static RECT fit_picture(int pic_w, int pic_h, int client_w, int client_h);
  void draw_window_async();
  // The view's own command numbers: 0 play, 1 stop, 2 next, 3 previous, 4 full screen, 5 mute,
  // 100 + i stream i (only with a process), 200 + i output i.
  void run_view_command(int number);
  // Opens the filter-graph viewer, or brings the open one to the top.
  void show_ds_graph_viewer();
  // An open filter-graph viewer draws `ds_graph_items` again, once they describe the new process.
  void show_new_graph();
  ds_graph_viewer_t* ds_graph_viewer = nullptr;  // owned
  // Drags the playing entry out of the view as its playlist path; nothing when it has none.
  void start_drag();
  drop_target_t* drop_target = nullptr;  // counted references
  drop_source_t* drop_source = nullptr;
  // The thumbnail of an item without video: the pixel region the thumbnail thread fills (a 40-byte
  // header, then bottom-up 32-bit rows) and the bitmap made from it; under `lock`.
  void update_thumb_bmp();
  void clear_thumb();
  // The bitmap belongs to the lost device: dropped, and made again from the region at the next paint.
  void device_lost() override;
  // Whether a header's width x height pixels fit in a region of `region_size` bytes after it.
  static bool thumb_fits(int width, int height, int region_size);
  mmf_resource_t thumb_res;
  com_ptr_t<ID2D1Bitmap> thumb_bmp;
  load_thumb_thread_t* load_thumb_thread = nullptr;  // owned
  bool mouse_down = false;
  POINT last_mouse_pos = {0, 0};
  bool dragging = false;

  static constexpr UINT_PTR poll_timer = 1;
  static constexpr UINT_PTR cursor_timer = 2;
  static constexpr int default_picture = 105;  // PNG resource shown when there is no video
  static constexpr UINT ended_message = WM_APP + 555;
  static constexpr UINT preload_message = WM_APP + 556;
  static constexpr UINT released_message = WM_APP + 1010;
  static constexpr UINT polled_message = WM_APP + 557;  // wParam poll number, lParam the process

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The messages of the window apart from the poll's; true when handled, with the result.
  bool on_window_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  LRESULT on_message_of_window(UINT message, WPARAM wparam, LPARAM lparam);
  void show_cursor();
  // The install shared by a fresh start and a hand-over (takes over the caller's reference).
  void install(process_t* p, const path_t& given, bool reuse_entry, int shuffle_depth);
  // The window's own playlist node's entry for `p` (found with `reuse_entry`, else made); a reference.
  pl_item_t* find_or_make_entry(path_t* p, bool reuse_entry);
  void reshuffle_walk(pl_item_t* entry, int shuffle_depth);
  // Opens the first candidate whose path can be built, walking on with `next`.
  template <class Next>
  void open_walk(pl_item_t* candidate, Next next, bool keep_preloads, bool preload_only);
  // A restart of the current item in a new process with the view's choices (output, profile).
  process_t* start_restart(unsigned position);
  void finish_restart(process_t* p, long state);
  void wait_for_releases();
  // The preload worker (pool thread); drops the worker's reference at its end.
  void run_preload(preload_t* preload);
  // The view's process becomes `p` (taking over the caller's reference); the old one's reference is
  // released on a pool thread.
  void set_current_process(process_t* p);
  // A new playback process (on a fiber: started on a pool thread). A playback program the system would
  // not start is told in the window's information bar, with the system's reason, before the start
  // fails.
  process_t* start_process();
};

// Drops the reference when the holder leaves its scope.
struct process_release_t {
  void operator()(player_view_t::process_t* p) const;
};
using process_ref_t = std::unique_ptr<player_view_t::process_t, process_release_t>;

// The first output of `view` named `old_name` (without regard to case) takes `new_name`, then the list is
// rebuilt: an output chosen under a profile's old name stays chosen under its new one.
void rename_audio_output(player_view_t* view, const std::wstring& old_name, const std::wstring& new_name);

// The 8 levels and the information text the poll cached from `view`'s playback when the output it uses
// is named `name` (without regard to case); false when nothing plays or it plays through another output.
bool cached_ch_div_levels(player_view_t* view, const std::wstring& name, double* levels, std::wstring* info);

}  // namespace g_t
