// The file-list view: its share of the process's Direct3D objects and, in its pane, the window that shows
// one listing in icon, list or report mode: the items, their geometry on the pane's scroll bars, the
// memory budget, hit testing, selection, sorting and the status text. Loaders, painting and input grow
// here later. UI thread; the view lock guards what loaders read.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <d3d11.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "filesys/change_notify_t.h"
#include "filesys/filesys_t.h"
#include "filesys/path_t.h"
#include "panes/filelist/eco_timer.h"
#include "ui/device/icon.h"
#include "ui/device/font.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_window_t;
class scrollbar_t;

class filelist_view_t : public toolkit_window_t {
 public:
  // The Direct3D objects every file-list view of the process draws its textured quads with: built by the
  // first view and kept to the end of the process. UI thread (the device is single-threaded).
  struct dx11_res_t {
    static constexpr UINT vertex_bytes = 24;  // x, y, z; u, v, texture slot
    static constexpr UINT vertices_per_quad = 6;
    static constexpr UINT quads_per_batch = 16;

    static const dx11_res_t& inst();
    dx11_res_t();  // each step fatal when it fails

    com_ptr_t<ID3D11VertexShader> vertex_shader;
    com_ptr_t<ID3D11InputLayout> input_layout;
    com_ptr_t<ID3D11PixelShader> pixel_shader;
    com_ptr_t<ID3D11SamplerState> sampler;
    com_ptr_t<ID3D11BlendState> blend_state;
    com_ptr_t<ID3D11Buffer> vertex_buffer[1];  // one batch of quads, rewritten per batch
  };
  class quad_batch_t;
  struct item_t;
  class drop_source_t;
  // The loader threads (filelist_loaders.h).
  struct loader_t;
  struct load_thumb_thread_t;
  struct load_icons_thread_t;
  struct load_icons_fast_thread_t;
  struct load_overlays_thread_t;
  struct load_info_thread_t;
  struct load_info_fast_thread_t;
  struct load_info_select_thread_t;
  struct load_disp_name_thread_t;
  // Where one kind of loader walks: from `start`, `step` steps done so far.
  struct scan_t {
    int32_t start = 0;
    int32_t step = 0;
  };
  // Worker ids of the loaders in the dirty-rectangle timer's busy list.
  enum worker_id_t : uint32_t {
    icons_worker = 10, thumb_worker = 11, disp_name_worker = 12, icons_fast_worker = 13, info_worker = 14,
    overlays_worker = 15, info_fast_worker = 16,
  };
  // The view's dirty-rectangle timer and its window timer id; the status-bar timer of the selection
  // loader; the message on which the view sorts again once every item has its information.
  static constexpr UINT eco_timer_id = 1000;
  static constexpr UINT statusbar_timer_id = 17;
  static constexpr UINT sort_again_message = WM_APP + 110;
  // Most thumbnail loaders a view runs, whatever config.ini says.
  static constexpr int max_thumb_threads = 64;

  enum mode_t : int32_t { icon_mode = 0, list_mode = 1, report_mode = 2 };
  enum hit_t : int32_t {
    hit_none = 0, hit_picture = 1, hit_name = 2, hit_outside = 3, hit_folder = 4, hit_written = 5,
    hit_type = 6, hit_size = 7, hit_created = 8,
  };
  // One icon-mode row: its picture height now and where it is heading.
  struct icon_mode_height_t {
    int32_t target = -1;
    float current = 0;
    int32_t lines = 4;
    uint8_t stable = 0;
    uint8_t seen = 0;
  };

  filelist_view_t();
  ~filelist_view_t() override;

  // The image viewer of the same main window asks the view to select one item alone (wParam: index).
  static constexpr UINT select_item_message = WM_APP + 1212;

  // One remembered folder level: a path text and the item's position in its folder's listing.
  struct select_memory_entry_t {
    std::wstring path;
    int32_t list_pos;
  };

  // Makes the view's window, a hidden child of its pane `owner`, for main window `mw`.
  void create(pane_host_t* mw, filelist_window_t* owner);

  // --- Navigation and opening (filelist_navigation.cpp)
  // Inside an async operation: shows `path` when it is a folder (and `parent` is false), else its
  // folder with `path` selected. Raises failed_t or cancel_t; the old listing then stays.
  void set_path_async(path_t path, bool parent);
  // Selects the item the user came from in the shown folder; false (and the start shown) when none.
  bool select_item_from_memory();
  // Inside an async operation: the main window opens item n by its kind.
  void open_item_async(int n);
  // Inside an async operation: a new main window opens item n and is shown; failed_t when none.
  void open_item_in_new_window_async(int n);
  // Takes over a finished listing: `results` (emptied) become the items of `folder`, and
  // `select_path` is selected when it is one of them, else the memory decides.
  void on_gc_finished(path_t* select_path, path_t* folder, std::vector<filesys_t::gc_result_t*>* results);

  // --- Model merges (filelist_merges.cpp): playlist, saved-search and shell changes, applied in place.
  void on_update_playlist();
  void on_update_ev_items();
  void on_update_dir();
  void on_shell_change(change_notify_t::cn_event_t* ev);
  // Registers the file lists' answers to the file system's change fan-out.
  static void install_change_links();
  // The live views, which the fan-out finds by their main window.
  static void register_view(filelist_view_t* view);
  static void unregister_view(filelist_view_t* view);

  // --- Renames of the shown folder (filelist_rename.cpp)
  // Where `in` lies after the item `old_path` was renamed to `new_path`: the renamed level counted from
  // the root, or -1 when `in` is not affected (then `out` is not usable).
  static int rename_path_filesystem(path_t* out, path_t* in, const wchar_t* old_path, const wchar_t* new_path);
  // Rebases every item from the old shown folder text (`old_folder_length` characters) onto the new
  // folder. Under the view lock.
  void on_rename_filesystem(const ITEMIDLIST* new_folder_idl, const wchar_t* new_folder_text, int old_folder_length);
  // Back to the state after construction (the main window becomes a spare).
  void reset();
  // Nothing shown yet: no path text and no items.
  bool is_empty() const { return path.path.size() == 0 && !has_listing && items.empty(); }
  // Replaces the listing by `fresh` (the view takes the list's hold of each) in listing order.
  void set_items(std::vector<item_t*> fresh);
  void update_config_params();
  // --- Loader threads (filelist_loader.cpp)
  // Starts or stops thumbnail loader threads until there are `filelist_threads_size` of them (0 to 64);
  // surplus ones end on the thread pool, so the UI thread never waits for a decode.
  void update_threads_size();
  // Construction: the thumbnail loaders, then the other seven in their fixed order.
  void make_loaders();
  // Destruction: the thumbnail loaders stop, lose their view under the lock and end on the thread
  // pool; then the other seven end here, each waited for, in the order they were made.
  void end_loaders();
  // The pane became inactive: every pass but the selection loader's ends without storing.
  void suspend_worker_thread();
  // The pane became active or a listing arrived: the loaders start over on the current work.
  void resume_worker_thread();
  // The thumbnail loaders take the current work again once pictures are shown (size 64 or more).
  void resume_thumb_loaders();
  // Wakes the loaders that follow the shown part (and the thumbnail ones from size 64 on).
  void wake_loaders();
  // Every loader, the thumbnail ones first.
  std::vector<loader_t*> all_loaders();
  // Every scan starts again at `start` with no steps done.
  void restart_scans(int32_t start);
  // Icons replaced on loader threads; their textures are released here, on the UI thread.
  void free_retired_icons();
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  // --- Settings and setters (filelist_view_setters.cpp)
  void set_mode(mode_t m);
  void set_thumb_size(int s);
  void set_thumb_count(int n);
  void update_img_sz();
  void change_dpi(int new_dpi) override;
  void reset_disp_name_srv();

  // --- Geometry (filelist_view_layout.cpp)
  int get_left_top_index() const;
  int get_w_count() const;
  int get_icon_xoff(int c) const;
  int get_item_width() const;
  int get_item_height() const;
  int list_rows() const;  // r: rows of a list-mode column
  // A row's height in the current (true) or target layout.
  int icon_row_height(const icon_mode_height_t& row, bool current) const;
  std::vector<icon_mode_height_t> calc_icon_mode_heights(int s, bool minus_scroll_bar) const;
  void update_list_mode_columns();
  int update_list_mode_columns(int first);
  int list_column_width(int c);  // computes it when missing
  // The column header's columns changed: bit i for column i.
  void update_columns(int flags);
  void update_scroll_range(bool unused = false);
  void update_scroll_pos(bool unused = false);
  void show_item(int i);
  void scroll_into_view(int i);
  bool is_column_shown_from(int first, int col);
  // The pane's scroll bars.
  scrollbar_t* v_bar() const;
  scrollbar_t* h_bar() const;
  // Width of the pane's client area.
  int pane_width() const;

  // --- Hit testing, selection, sorting, budget and status
  hit_t hit_test(int x, int y, int* index);
  void select_item(int i, bool unused, bool extend, bool add);
  void unselect_all();
  // --- Rubber band and auto-scroll (filelist_view_band.cpp)
  // The cell of item i in client coordinates (icon mode: the whole cell with its row's current height).
  RECT get_item_rect(int i);
  // The span of items the band from band_start to `p` can touch (a superset).
  void update_selecting_by_mouse_start_and_end(POINT* p);
  // Selects the items the band meets; `scrolled` positions moved since the last call.
  void selecting_by_mouse(int scrolled);
  // Scrolls while a band runs or a drag is over the view and the pointer moves in the edge zone.
  void update_auto_scroll(int x, int y);
  // The selection changed: the selection loader fills it first (made again when its thread ended).
  void start_load_info_select();
  void sort_items();
  void release_resources();
  void update_statusbar();
  // Drags the selected items (nothing without a selection); returns when the drag ends.
  void begin_drag_and_drop_source();
  void end_drag_and_drop_source(bool) {}
  // Text width of `text` in the view's font, at least 1.
  int calc_text_width(const wchar_t* text) const;

  dx11_res_t dx11_res;  // counted references to the shared objects
  pane_host_t* mw = nullptr;
  filelist_window_t* flw = nullptr;
  mode_t mode = icon_mode;
  font_t font;
  int32_t edit_index = -1;
  path_t path;               // the folder shown
  bool has_listing = false;  // a path was shown (the pane's address bar follows it)
  std::vector<item_t*> items;  // display order
  int32_t thumb_size = 256;  // S
  int32_t thumb_count = -1;  // N; -1: not set
  int32_t margin = 8, spacing = 2, text_pad = 4;  // M, P, Q of the current mode
  int32_t icon_margin = 4, icon_spacing = 4, list_margin = 8, list_spacing = 2, report_margin = 8,
          report_spacing = 2, report_text_pad = 4;
  int32_t max_column_width = 512;  // X
  int32_t column_gap = 4;          // G
  int32_t line_height = 18;        // L
  int32_t drag_threshold = 16;
  int32_t info_count = 0, fast_info_count = 0;
  int32_t thumb_range_size = 10000, gpu_range_size = 1000, icon_range_size = 1000;
  int32_t thumb_range[2] = {}, gpu_range[2] = {}, icon_range[2] = {};
  int32_t range_centre = -1;
  int32_t scan_start = 0;  // where the loaders begin their next pass
  scan_t thumb_scan, icons_scan, icons_fast_scan, info_scan, info_fast_scan, disp_name_scan, overlays_scan;
  int32_t focus_index = -1;
  int32_t anchor_index = -1;
  hit_t hover_hit = hit_outside;
  int32_t hover_index = -1;
  POINT band_start = {}, band_end = {};  // rubber band: start and last pointer point
  int32_t top_index = 0;
  uint8_t selecting = 0;
  uint8_t dragging = 0;
  uint8_t drop_over = 0;  // an incoming drag is over the view
  uint8_t auto_scroll = 0;
  POINT auto_scroll_last = {};
  double auto_scroll_acc = 0;
  int32_t select_first = -1, select_last = -1;
  std::vector<int32_t> list_columns;
  com_ptr_t<drop_source_t> drop_source;
  std::vector<load_thumb_thread_t*> load_thumb_threads;  // owned
  load_icons_thread_t* load_icons_thread = nullptr;      // owned, like the six below
  load_icons_fast_thread_t* load_icons_fast_thread = nullptr;
  load_overlays_thread_t* load_overlays_thread = nullptr;
  load_info_thread_t* load_info_thread = nullptr;
  load_info_fast_thread_t* load_info_fast_thread = nullptr;
  load_info_select_thread_t* load_info_select_thread = nullptr;
  load_disp_name_thread_t* load_disp_name_thread = nullptr;
  std::unique_ptr<eco_timer_t> eco_timer;
  std::vector<std::unique_ptr<icon_t>> retired_icons;  // under the lock
  int32_t list_item_width = 0;  // client width
  int32_t client_height = 0;
  uint8_t reverse_scan = 0;
  int32_t sorted_column = -1;
  uint8_t sorted_ascending = 1;
  int32_t last_sort_column = -1;
  uint8_t last_sort_ascending = 1;
  // The sort the header asked for when sort_items last ran: what the information loader reads, since
  // the header itself belongs to the UI thread. Under the lock.
  int32_t wanted_sort_column = -1;
  uint8_t wanted_sort_ascending = 1;
  std::vector<icon_mode_height_t> icon_heights;
  std::vector<select_memory_entry_t> select_memory;  // root first, down to the item last focused
  int32_t work_id;                // the view's loader and plug-in host work
  pl_item_t* pl_node = nullptr;   // counted reference: the playlist node shown
  uint32_t pl_node_seen = 0;      // its change counter when the view last matched it
  DWORD layout_time = 0;
  CRITICAL_SECTION* lock;  // the program-wide section
  // The sort the column header asks for: column -1 .. 5 and direction. Until the header lands, whoever
  // drives the view sets it.
  std::function<void(int* column, bool* ascending)> get_sort_state;
  // Told of every path the view shows (the pane's address bar follows it).
  std::function<void(const path_t&)> on_path;

  // Mouse, key, focus and rename rows of the window procedure: true when the message was taken, with
  // its answer in *result.
  bool on_input_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // The items' context menu: the program's entries joined to the shell's. Returns when the menu closed
  // and the chosen entry was started.
  void show_context_menu(path_t** paths, int count, bool background, bool from_file_list, bool from_tree,
                         bool from_playlist);
  // The shell's menu while one is shown, so the window procedure can hand it menu messages.
  IContextMenu2* context_menu = nullptr;

  // --- Edit commands the context menu runs: the clipboard, the shell's undo and redo, and desktop
  // shortcuts of saved searches.
  void copy_to_clipboard(path_t** paths, int count, bool cut);
  void undo();
  void redo();
  void create_ev_item_shortcut(path_t** paths, int count);

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void drop_all_items();
  void apply_mode_metrics();
  // How the focus follows an item removed before it: playlist and saved-search updates shift it,
  // shell deletes and refreshes clear it.
  enum class focus_rule_t { shift, clear };
  // Takes item i out of the list. Under the view lock.
  void remove_item(int i, focus_rule_t rule);
  // The old item at i gives way to `fresh` in place (same index and listing position). Under the lock.
  void replace_item(int i, item_t* fresh);
  // Appends `fresh` at the end of the listing order. Under the lock.
  void append_item(item_t* fresh);
};

}  // namespace g_t
