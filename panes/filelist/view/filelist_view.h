// The file-list view: its share of the process's Direct3D objects and, in its pane, the window that shows
// one listing in icon, list or report mode: the items, their geometry on the pane's scroll bars, the
// memory budget, hit testing, selection, sorting and the status text. Loaders, painting and input grow
// here later. UI thread; the view lock guards what loaders read.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <d3d11.h>
#include <d2d1_1.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/async/message_hook.h"
#include "core/base/com_ptr.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_t.h"
#include "panes/filelist/view/eco_timer.h"
#include "ui/device/icon.h"
#include "ui/device/font.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/dnd/drop_target.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_window_t;
class scrollbar_t;

class filelist_view_t : public toolkit_window_t {
 public:
  // The Direct3D objects every file-list view of the process draws its textured quads with: built by the
  // first view and kept to the end of the process, or until the device is built again. UI thread (the
  // device is single-threaded).
  struct dx11_res_t {
    static constexpr UINT vertex_bytes = 24;  // x, y, z; u, v, texture slot
    static constexpr UINT vertices_per_quad = 6;
    static constexpr UINT quads_per_batch = 16;

    // Built again at the first use after the device was.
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
  // Repaints the whole view while icon-mode rows still grow or shrink toward their heights.
  static constexpr UINT repaint_timer_id = 18;
  static constexpr UINT repaint_interval = 33;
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

  // The pane's open commands: item paths, chosen by a client point (`has_point`), the selection or the
  // focused item (`real_path`: the focused item's real file or folder), handed to `opener` in an async
  // operation working for this window or, with `new_window`, a clone of it. 0 when the point is not on
  // a part of an item that opens, else 1 (also when nothing was opened).
  using opener_t = std::function<void(pane_host_t* target, path_t** paths, int count)>;
  int open_any(bool has_point, int x, int y, bool new_window, bool selection, bool real_path, const opener_t& opener);
  // The pane's edit commands. Paste runs the shell's paste into `folder` (not into archives or playlist
  // entries); copy (or cut) of a mix of playlist entries or archive members with other items copies
  // nothing; undo and redo are the shell's, of its last file operation.
  void copy_to_clipboard(path_t** paths, int count, bool cut);
  void paste_from_clipboard(path_t* folder);
  void undo();
  void redo();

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
  // The cell of item i in client coordinates (icon mode: the whole cell with its row's current height;
  // list mode: its row of its column; report mode: its row), empty past the list. Under the view lock,
  // also on the loaders' threads.
  RECT get_item_rect(int i);
  // List mode's cell: only from column widths already measured, empty when one is missing.
  RECT list_item_rect(int i);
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

  // --- Painting (filelist_paint_*.cpp): the passes of each mode onto the back buffer, for the client
  // rectangle r; the window procedure presents afterwards.
  void on_paint_icon_mode(RECT r);
  void on_paint_report_mode(RECT r);
  void on_paint_list_mode(RECT r);
  // Display-name lines of an item in icon mode, at most 4.
  int calc_disp_name_height(item_t* item);
  // The system image list of the mode's picture size.
  IImageList* get_img_list() const;
  // Paints the whole client area in the current mode and presents it.
  void paint_all();
  // Where the swap chain's buffer is made for a client of width x height (the view's own targets).
  void make_swap_chain();
  void make_targets();
  // A failed resize is no failure of the program: on a lost device the view waits without targets for
  // the device to be built again; buffers that cannot take the size give way to a new swap chain.
  void resize_targets(int width, int height);
  // Unbinds and releases the render-target view and the Direct2D target over the buffer.
  void release_targets();
  // Whether the targets are there to paint on (not while a lost device is being replaced).
  bool has_targets() const { return swap_chain && rtv && d2d_render_target; }
  // The swap chain, the targets, the shared objects and every item's textures and icon belong to the
  // lost device: dropped, then the swap chain and the targets made again; the item textures follow at
  // paint time and the icon loaders load the icons again.
  void device_lost() override;
  void device_restored() override;

  com_ptr_t<IDXGISwapChain> swap_chain;
  com_ptr_t<ID3D11RenderTargetView> rtv;
  com_ptr_t<ID2D1RenderTarget> d2d_render_target;
  uint8_t repaint_timer_on = 0;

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
  // --- Mouse, keys and wheel (filelist_view_mouse.cpp, filelist_view_keys.cpp, filelist_view_wheel.cpp)
  // The delayed rename after a slow second click on the focused name.
  static constexpr UINT rename_timer_id = 2;
  // Button presses and releases of both buttons (WM_LBUTTONDOWN / WM_RBUTTONDOWN and their ups).
  void on_wm_lbuttondown(UINT message, WPARAM wparam, LPARAM lparam);
  void on_wm_lbuttonup(UINT message, WPARAM wparam, LPARAM lparam);
  void on_wm_keydown(UINT message, WPARAM key, LPARAM flags);
  void on_wm_mousemove(LPARAM lparam);
  void on_wm_lbuttondblclk(LPARAM lparam);
  void on_wm_char(WPARAM wparam);
  void on_wm_mousewheel(WPARAM wparam);
  void on_wm_contextmenu();
  void on_wm_mouseleave();
  void on_wm_capturechanged();
  // Invalidates the old hovered item's area and the new one's (`index` at mouse height `mouse_y`).
  void invalidate_hover_change(int index, int mouse_y);
  // The tooltip text for a part of item `index` whose text the painters shortened; empty for none.
  std::wstring hover_tip(int part, int index);
  std::unique_ptr<tooltips_t> tooltips;  // made at the first hover
  // The pane's thumbnail size or count command for a Ctrl+wheel of `steps`; 0 for none.
  int wheel_zoom_command(int steps) const;
  // Ctrl+A, C, X, V, Y and Z (single presses).
  void on_ctrl_key(WPARAM key);
  // The selected items' paths in list order (pointers into the items).
  std::vector<path_t*> selected_paths();
  // A press on an item of a background window: handled as a press; true when it took the click.
  bool on_wm_mouseactivate();
  // The next item after the focus whose display name begins with `text` becomes the only selection.
  bool find_type_ahead(const std::wstring& text);
  int32_t press_state = hit_outside;  // the part pressed; hit_outside while no button is down
  int32_t press_index = -1;           // a Ctrl+clicked selected item, deselected at release
  uint8_t double_clicked = 0;
  std::wstring type_ahead;
  uint32_t type_ahead_time = 0;
  int32_t wheel_rest = 0, wheel_dir = 0;
  POINT pan_start = {}, pan_start_pos = {};  // a touch pan: where it began and the bars' positions then
  int zoom_start_distance = 0, zoom_start_pos = 0;  // a zoom: its first distance and the slider's position then
  // A zoom gesture in icon mode moves the tool strip's size slider, which sets the size.
  void on_zoom_gesture(const GESTUREINFO& info);
  // The double-click time the rename delay follows (tests put in their own).
  UINT(WINAPI* double_click_time)() = ::GetDoubleClickTime;
  // How long after a slow second click on the focused name the editor opens.
  UINT rename_delay() const { return double_click_time() * 150 / 100; }

  // --- In-place rename (filelist_name_editor.cpp) and saved-search shortcuts (filelist_ev_shortcut.cpp)
  // The name the editor starts with: the shell's editing name of a folder, else the display name.
  std::wstring make_edit_name(item_t* item);
  // Shows the editor over the name of `edit_index`.
  void begin_edit_name();
  // Hides the editors without renaming.
  void cancel_edit_name();
  // Takes the editor's text and renames the item through the shell or the playlist.
  void end_edit_name();
  // Puts a shortcut file on the desktop for each saved search.
  void create_ev_item_shortcut(path_t** paths, int count);
  // The file name a saved search's shortcut gets from its display name.
  static std::wstring ev_shortcut_name(const wchar_t* disp_name);
  // Where the editor lies over the name of `edit_index`, by mode.
  RECT name_editor_rect();
  void make_name_editors();
  static LRESULT CALLBACK subclass_proc_name_editor(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                    UINT_PTR id, DWORD_PTR data);
  LRESULT on_message_name_editor(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Button messages of the thread that end an in-place rename.
  static bool is_rename_ending_message(UINT message);
  // Commits a rename on a click anywhere but in the editors; removes the editors before the view's
  // other members go.
  struct rename_parts_t : message_hook_t {
    ~rename_parts_t();
    void message_hook(MSG* msg) override;
    filelist_view_t* view = nullptr;
    bool attached = false;
  };
  HWND name_editor = nullptr;           // multi-line, icon mode
  HWND name_editor_h_scroll = nullptr;  // one line, list and report modes
  uint8_t editing = 0;
  std::wstring edit_text;
  rename_parts_t rename_parts;

  // --- Delete (filelist_edit_ops.cpp; the clipboard commands above live there too)
  // Deletes the items: saved searches from the saved searches, playlist entries from the playlist,
  // files through the shell (to the Recycle Bin).
  void delete_files(path_t** paths, int count);
  // The delete routes; each answers whether it handled the items. `stand_ins[i]` is the target a
  // playlist entry stands for, `listed[i]` false for an entry that stands for none.
  bool delete_by_shell_verb(path_t** paths, int count, std::vector<path_t>& stand_ins, const std::vector<bool>& listed);
  bool delete_playlist_entries(std::vector<pl_item_t*> nodes);
  void delete_real_files(path_t** paths, int count, std::vector<path_t>& stand_ins, const std::vector<bool>& listed);

  // --- Drops and shell undo (filelist_drop_client.cpp)
  path_t* dt_hit_test(int screen_x, int screen_y);
  void dt_drag_enter(int x, int y);
  void dt_drag_over(int screen_x, int screen_y);
  void dt_drag_leave();
  void dt_drop();
  void send_shell_undo_keys(BYTE key);
  // The hidden explorer window that undoes shell file operations: its top window, the window that
  // takes the keystrokes and its accelerator check (S_OK: taken). Installed by the program.
  struct shell_undo_t {
    HWND top = nullptr;
    HWND keys = nullptr;
    std::function<HRESULT(MSG*)> translate;
  };
  static std::function<shell_undo_t()> get_shell_undo;
  int32_t drop_index = -1;  // the item under an incoming drag
  // What the pane's drop target is given as its client: the view's drop operations.
  struct drop_client_t final : drop_target_t::client_t {
    explicit drop_client_t(filelist_view_t* v) : view(v) {}
    path_t* dt_hit_test(int x, int y) override { return view->dt_hit_test(x, y); }
    void dt_drag_enter(int x, int y) override { view->dt_drag_enter(x, y); }
    void dt_drag_over(int x, int y) override { view->dt_drag_over(x, y); }
    void dt_drag_leave() override { view->dt_drag_leave(); }
    void dt_drop() override { view->dt_drop(); }
    filelist_view_t* view;
  };
  drop_client_t drop_client{this};
  com_ptr_t<drop_target_t> drop_target;  // registered on the view's window for its main window

  // The items' context menu: the program's entries joined to the shell's. Returns when the menu closed
  // and the chosen entry was started.
  void show_context_menu(path_t** paths, int count, bool background, bool from_file_list, bool from_tree,
                         bool from_playlist);
  // The shell's menu while one is shown, so the window procedure can hand it menu messages.
  IContextMenu2* context_menu = nullptr;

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
