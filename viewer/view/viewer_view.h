// The image viewer's picture area: the page list of what is on show, the view window with its swap
// chain and Direct2D targets, the shared Direct3D objects, the four picture loaders, the frame timer and
// the wait overlay. UI thread; the loaders and the timer run on threads of their own and meet the view
// under the view lock.
#pragma once
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "core/clients/saver_protocol.h"
#include "core/threads/memory_mapped_file.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/paths/path_t.h"
#include "ui/device/device_loss.h"
#include "viewer/view/view_input_steps.h"

namespace g_t {

// How an opening uses the position memory: 0 start page and subfolder read last, with the ancestor
// shortcut; 1 none (a set of paths); 2 start page only (the folder walk, navigation to a segment).
using viewer_sp_mode_t = int;

class viewer_window_t;
class viewer_timer_t;
class tooltips_t;
class sandbox_t;
class saver_t;
struct pl_item_t;

class viewer_view_t : public device_user_t {
 public:
  struct dx11_res_t;                // viewer/render/viewer_dx11_res.h
  struct load_image_thread_t;       // viewer/open/load_image_thread.h
  struct load_image_size_thread_t;  // never made: the list of them stays empty
  class wait_window_t;              // viewer/view/wait_window.h
  class drop_target_t;              // viewer/view/viewer_drop.h
  class drop_source_t;

  // One page: a picture file, archive member, shortcut or playlist entry, with its decoded pixels.
  struct item_t {
    explicit item_t(const path_t& path);
    item_t(const item_t&) = delete;
    item_t& operator=(const item_t&) = delete;

    // References beyond the first; interlocked. The holder whose release takes the count below 0
    // destroys the item.
    void add_ref() { ::InterlockedIncrement(&refs); }
    void release();
    // The item's unique path text, computed once. UI thread.
    const wchar_t* get_unique_path();

    path_t path;
    volatile LONG refs = 0;
    mmf_resource_t file_data;  // cached file bytes (filled only by size loaders)
    int32_t file_size = 0;
    mmf_resource_t pixels;  // width x height x 4 bytes, rows bottom-up
    BITMAPINFOHEADER header;  // the shown size; 1024 x 1024 until the size is known
    bool size_known = false;
    ID3D11ShaderResourceView* texture = nullptr;
    int32_t mip_levels = 0;
    bool load_failed = false;
    bool being_loaded = false;
    bool size_being_asked = false;
    int32_t list_index = 0;
    int32_t pl_change = 0;
    bool second_half = false;
    bool divided = false;
    int32_t full_width = 0, full_height = 0;
    int32_t page_number = 0;
    bool bookmarked = false;
    bool unique_path_known = false;
    std::wstring unique_path;

   private:
    ~item_t();  // releases both regions and the texture
  };

  explicit viewer_view_t(viewer_window_t* vw);
  ~viewer_view_t();
  viewer_view_t(const viewer_view_t&) = delete;
  viewer_view_t& operator=(const viewer_view_t&) = delete;

  HWND hwnd() const { return handle.get(); }

  // The swap chain, the targets, the overlay bitmaps, the shared objects, the pictures' textures and the
  // resampled copies belong to the lost device: dropped, then the swap chain, the targets and the
  // shared objects made again (an idle view draws its picture again); the pictures' textures and copies
  // follow at the next frame (viewer_device.cpp).
  void device_lost() override;
  void device_restored() override;

  // Empties the view and draws the idle picture into the back buffer.
  void reset();
  // The pane became the active one: the loaders resume around the page on show.
  void active();
  void resume_worker_thread();
  // Another pane became active: the overlay goes, the loaders stop and their work turns stale.
  void unactive();
  void suspend_worker_thread();
  void reinit();
  void change_dpi(int new_dpi);

  // --- Pages and spreads (viewer_pages.cpp).
  // Shows `page` (-1 stands for 0): keeps decoded pictures and textures only in a window around it,
  // restarts and wakes the loaders around it and tells the file lists. `backward`: reached by a
  // backward move. `render_now` draws at once instead of invalidating. Out of range: only a repaint.
  void set_page(int page, bool backward, bool render_now);
  // --- Drawing (viewer_render.cpp, viewer_layout.cpp, viewer_textures.cpp).
  // The zones of the view under a client point.
  enum hit_t { hit_none, hit_image, hit_mark0, hit_mark1, hit_left, hit_right };
  // Draws the current spread, its loupe and overlays and presents the frame; only presents while the
  // list is empty, shows the wait window while the spread is not ready. Holds the view lock throughout.
  void render();
  // Whether the shown spread cannot be drawn yet: no page, an undecided spread, queued turns, or a
  // page whose picture has neither arrived nor failed.
  bool is_spread_waiting();
  // The display scale of the shown spread in percent; -1: fitted into the view exactly.
  int get_zoom();
  // Keeps the content covering the view, or centres it where it is smaller than the view.
  void clip_offset();
  // Whether the view shows the later page of a spread wider than the view; then the offsets are clipped.
  void update_is_next_div();
  hit_t hit_test(int x, int y);
  // Lays out the shown pages and calls `fn` (item, index, rectangle, slot) for each, the left one first.
  void layout_spread(const std::function<void(item_t*, int, RECT*, int)>& fn);
  // A page: resampled once to its rectangle's size, then drawn 1:1 through the sharpening pass, with
  // its bookmark mark.
  void draw_page(item_t* item, int index, RECT* rect, int slot);
  // The loupe over one page; over a spread the two draws meet into one magnified picture.
  void draw_lupe(item_t* item, int index, RECT* rect, int slot);
  // The full, mip-mapped texture of a picture's bottom-up BGRA rows; null when it cannot be made.
  ID3D11ShaderResourceView* create_srv(ID3D11DeviceContext* context, void* pixels, int width, int height,
                                       int* mips);
  // A dst_w x dst_h copy of a source rectangle of `src`, resampled; null when a creation fails. The
  // context's render target is kept.
  ID3D11ShaderResourceView* update_resize_srv(int dst_w, int dst_h, ID3D11ShaderResourceView* src, int src_x,
                                              int src_y, int src_w, int src_h, int tex_w, int tex_h, int mips);
  // The item whose pixels and texture a page uses: the one before for a second half.
  item_t* source_of(int index) const;
  // The folder walk to the next or previous folder (the least of it: which one was asked for).
  void next_dir_async(bool skip_empty, bool from_turn);
  void prev_dir_async(bool skip_empty, bool from_turn);

  // --- The spread decision and dividing (viewer_spread.cpp).
  // For the spread starting at page + `offset`: -1 not decidable yet, 0 one page, 1 two pages. A
  // portrait last page gives 1: callers treat i + 1 >= n as one page. Divides wide pictures on the way;
  // UI thread only (it reads the strip's options).
  int is_two_pages(int offset);
  // The same decision for the spread starting at index i, dividing only when `divide` is set. Under
  // the view lock, UI thread.
  int spread_at(int i, bool divide);
  // Splits a wide picture at `index` into two half pages when the divide option is on.
  void div_item(int index);
  // Joins every divided picture again when the divide option is off.
  void clear_div();
  bool is_div_page() const;

  // --- Turns (viewer_turns.cpp): a spread, one page, the ends; past either end the folder walk.
  void to_next_async();
  void to_prev_async();
  void to_next_one_async();
  void to_prev_one_async();
  void to_top();
  void to_bottom();

  // --- Screenful steps through a page or spread larger than the view (viewer_steps.cpp).
  void to_next_div_async();
  void to_prev_div_async();
  void to_left_div_async();
  void to_right_div_async();

  // Writes the shown pages' paths into the pane's status bar, each on the side its page is drawn
  // (viewer_status.cpp).
  void update_status_bar();
  // --- Opening paths (viewer_open.cpp, viewer_listing.cpp, viewer_walk.cpp, viewer_sets.cpp).
  // Where the view stands in its folder: the shown page, or page 0 when it stands at the end. Taken
  // on the UI thread, so that a listing on a pool thread records the folder it leaves from a copy.
  struct cursor_position_t {
    bool valid = false;  // a page was shown
    path_t folder;
    std::wstring file_name;
    int index = 0;
  };
  // What a listing found, handed from the pool thread to the UI side.
  struct set_path_result_t {
    set_path_result_t() = default;
    set_path_result_t(const set_path_result_t&) = delete;
    set_path_result_t& operator=(const set_path_result_t&) = delete;
    ~set_path_result_t();  // releases the items the UI side did not take

    int start_kind = 1;  // 0 the item whose path text is start_name, 1 start_index
    int start_index = -1;
    std::wstring start_name;
    std::vector<item_t*> items;
    path_t folder;
    path_t opened;
  };
  // The main window's file list as the UI thread saw it when an opening began: the file case reuses
  // its items instead of listing their folder again.
  struct file_list_copy_t {
    bool valid = false;
    std::wstring folder;
    std::vector<path_t> items;
    bool sorted_by_column = false;
  };
  // Shows a path (see viewer_sp_mode_t); `deadline` 0 gives now + the viewer time-out. Fails the
  // running operation when nothing can be shown, the view then unchanged.
  void set_path_async(path_t path, viewer_sp_mode_t mode, bool take_opened, path_t* focus, DWORD deadline);
  // Shows a set of paths through a "viewer temp" playlist node; one path is opened directly.
  void set_paths_async(path_t** paths, int count);
  // The listing behind set_path_async; pool thread of a_wait. Touches no page of the view.
  bool set_path_main_async(set_path_result_t* result, path_t* path, viewer_sp_mode_t mode, bool take_opened,
                           path_t* focus, int depth, DWORD deadline, const path_t& outer,
                           const file_list_copy_t& file_list, const cursor_position_t& leaving);
  // The next sibling folder of `path` (or of an ancestor) is opened; false when none was.
  bool next_parent_dir_async(const path_t& path, int depth, DWORD deadline, bool first_page, bool automatic);
  bool prev_parent_dir_async(const path_t& path, int depth, DWORD deadline, bool last_page, bool automatic);
  // The text the position memory files `path` under: a search result's without its query.
  static std::wstring memory_key(const path_t& path);
  // The start page the position memory gives a new page list, -1 for none (view lock, store lock).
  int find_start_index(const set_path_result_t& result, viewer_sp_mode_t mode, const path_t& outer);
  // The last page a backward walk lands on: the last spread's first page in spread mode.
  int last_page_index() const;

  // --- Position memory and bookmarks (viewer_memory.cpp, viewer_bookmarks.cpp).
  struct cursor_memory_entry_t {
    std::wstring folder_key, unique_path, file_name;
    int index = 0;  // in memory only
    bool search = false;
    // One entry of "viewer_cm.bin" from `pos`; fields that do not fit are empty or 0, and then
    // `*cut` (when given) is set.
    static cursor_memory_entry_t* deserialize(const uint8_t* data, size_t size, size_t* pos, bool* cut = nullptr);
    void serialize(std::vector<uint8_t>& out) const;
  };
  static CRITICAL_SECTION* get_store_lock();
  // Larger files of either store are damaged: nothing the program writes comes near.
  static constexpr uint64_t max_state_file_size = 0x10000000;
  // False once a store's file exists but could not be read at its first use: the saver link then
  // never gets that store in this run.
  static inline std::atomic<bool> cm_savable{true}, bm_savable{true};
  // Most recent first; read from "viewer_cm.bin" on first use.
  static std::vector<cursor_memory_entry_t*>& get_cursor_memory();
  // A whole "viewer_cm.bin" image into entries (version 2 only). `whole` (when given) tells whether
  // the image held exactly its counted entries and nothing more.
  static void read_cursor_memory(const uint8_t* data, size_t size, std::vector<cursor_memory_entry_t*>* out,
                                 bool* whole = nullptr);
  // Reads the position memory from `file` as the first use does; false when the file exists but
  // could not be read, so the memory must not be saved in this run.
  static bool load_cursor_memory(const std::wstring& file, std::vector<cursor_memory_entry_t*>* out);
  static void serialize_cursor_memory(std::vector<uint8_t>& out);
  // Where the view stands now (UI thread).
  cursor_position_t cursor_position();
  // Records a position in the memory; any thread, no view lock held.
  static void set_to_cursor_memory(const cursor_position_t& position);
  // Records where the view stands now. UI thread.
  void set_to_cursor_memory();
  // One bookmarked picture, by its unique path text; made into a path on a pool thread.
  struct bookmark_t {
    bool parsed = false;
    bool parsing = false;  // a pool thread is making the path
    std::wstring text;
    path_t parsed_path;
    // The parsed path; null while none is made (or the text makes no item: a medium that is not
    // there). Store lock held.
    path_t* path();
  };
  // In the order of adding; read from "viewer_bm.bin" on first use.
  static std::vector<bookmark_t*>& get_bookmarks();
  // A whole "viewer_bm.bin" image into unparsed bookmarks (version 1; what ends early is left out).
  // `whole` (when given) tells whether the image held exactly its counted bookmarks and nothing more.
  static void read_bookmarks(const uint8_t* data, size_t size, std::vector<bookmark_t*>* out, bool* whole = nullptr);
  // Reads the bookmarks from `file` as the first use does (unparsed); false when the file exists but
  // could not be read, so the bookmarks must not be saved in this run.
  static bool load_bookmarks(const std::wstring& file, std::vector<bookmark_t*>* out);
  static void serialize_bookmarks(std::vector<uint8_t>& out);
  // Adding a text that is there in any letter case changes nothing and saves nothing.
  static void add_bookmark(const wchar_t* text);
  static void remove_bookmark(const wchar_t* text);
  static bool is_bookmark(const item_t* item) { return item->bookmarked; }
  // Removes the bookmarks of every marked page of the view.
  void clear_bookmark();
  // The pages' bookmarked flags from the store, then the window's bookmark display.
  void update_bookmark();
  // Renames rewrite the texts below the renamed item; new media and created files parse waiting ones.
  // The paths are made on a pool thread; the views are told with bookmarks_changed_message.
  static void on_shell_change_bms(change_notify_t::cn_event_t* ev);
  // Makes the paths of the bookmarks of `list` (the store's list) not parsed yet on a pool thread;
  // each is stored if its bookmark is still listed with the same text. Not with the store lock held
  // by another thread's wait.
  static void parse_bookmarks(std::vector<bookmark_t*>& list);
  // Posted to every view when a pool thread changed the bookmarks' texts (next to the loaders'
  // WM_APP+10 and +11).
  static constexpr UINT bookmarks_changed_message = WM_APP + 12;
  // Every main window's view refreshes its flags.
  static void update_every_bookmark();
  // Hands shell changes to on_shell_change_bms.
  static void install_change_links();
  // The views of this process, each registered while it lives. UI thread.
  static std::vector<viewer_view_t*>& live_views();

  // The saver link the stores mark dirty; registers their blob sources.
  static void install_saver_sources(saver_t& link);
  static void set_store_dirty(saver_kind_t kind);

  // Where the idle picture of `bitmap_w` x `bitmap_h` goes in a client area of `client_w` x `client_h`:
  // as high as the area unless that makes it too wide, centred.
  static D2D1_RECT_F idle_picture_rect(unsigned client_w, unsigned client_h, unsigned bitmap_w, unsigned bitmap_h);

  // --- Messages and input (viewer_messages.cpp, viewer_mouse.cpp, viewer_size.cpp, viewer_changes.cpp).
  // BeginPaint; a frame unless the smooth scroll draws them; EndPaint.
  void on_wm_paint();
  // A shell event: renames of the shown folder, of the opened path and of shown pictures follow the
  // new names; media events count as renames of the item onto itself. Nothing for a playlist folder.
  void on_shell_change(change_notify_t::cn_event_t* ev);
  // The playlist changed: the folder, opened and page paths of playlist entries whose change count
  // moved are made again. The page list is not reloaded.
  void on_update_playlist();
  // The clock of the overlay timing and the smooth scroll (timeGetTime); tests put their own in place.
  static DWORD (*clock)();
  // Runs the OLE drag loop of a picture dragged out (DoDragDrop); tests put their own in place.
  static HRESULT (*do_drag_drop)(IDataObject* data, IDropSource* source, DWORD effects, DWORD* effect);
  static constexpr UINT_PTR overlay_timer_id = 101;  // hides the overlay after the last move

  // Called with each frame just before it is presented (a present may discard the back buffer); tests
  // read the frame there. Null in the programs.
  static void (*before_present)(viewer_view_t* view);

  // The plug-in host pool the loaders decode with; the program's own unless a test gives its own.
  static sandbox_t* (*pool)();

  CRITICAL_SECTION* lock;
  DWORD ui_thread = ::GetCurrentThreadId();  // the thread that made the view and owns its windows
  viewer_window_t* vw = nullptr;
  window_t handle;
  int dpi = 96;
  int work_id = -1;
  com_ptr_t<IDXGISwapChain> swap_chain;
  com_ptr_t<ID3D11RenderTargetView> rtv;
  // Own references to the shared objects of dx11_res_t, in its order.
  com_ptr_t<ID3D11VertexShader> vertex_shader;
  com_ptr_t<ID3D11InputLayout> input_layout;
  com_ptr_t<ID3D11PixelShader> pixel_shader, lanczos_ps, min_ps, mag_ps, nor_ps;
  com_ptr_t<ID3D11SamplerState> sampler, sampler0, sampler1, sampler2, sampler3;
  com_ptr_t<ID3D11ShaderResourceView> spread_srv[2];  // the shown spread, resized; one per side
  com_ptr_t<ID3D11BlendState> blend_state;
  com_ptr_t<ID3D11Buffer> vertex_buffer, const_buffer;
  com_ptr_t<ID2D1RenderTarget> d2d_render_target;
  // Overlay bitmaps: the cursor icons at the edges (left, right), the marks (bookmarked, not) and the
  // page-turn arrows (left, right).
  com_ptr_t<ID2D1Bitmap> turn_marks[2], bookmark_marks[2];
  com_ptr_t<ID2D1Bitmap1> d2d_bitmap;
  com_ptr_t<ID2D1Bitmap> arrow_marks[2];
  com_ptr_t<IDropSource> drop_source;
  com_ptr_t<IDropTarget> drop_target;  // registered for the view window
  RECT page_rects[2] = {};
  path_t folder;
  std::vector<item_t*> items;  // the page list; one reference each
  int page = 0;
  int pending_turns = 0;  // turns asked for while the spread could not be decided; + forward
  int search_centre = 0, search_step = 0;            // picture loaders
  int size_search_centre = 0, size_search_step = 0;  // size loaders
  std::vector<load_image_thread_t*> load_image_threads;
  std::vector<load_image_size_thread_t*> load_image_size_threads;
  double offset_x = 0, offset_y = 0;  // where the content is drawn
  bool dragging = false;
  int drag_x = 0, drag_y = 0, drag_offset_x = 0, drag_offset_y = 0;
  int hit_zone = -1;
  bool mouse_flags[2] = {};
  int last_mouse_x = 0, last_mouse_y = 0;
  wait_window_t* wait_window = nullptr;
  path_t opened;
  bool folder_steps[4] = {true, true, false, false};
  std::vector<pl_item_t*> temp_items;  // "viewer temp" playlist nodes, one reference each
  bool second_page = false, offset_initialised = false, backwards = false;
  int target_x = 0, target_y = 0;
  uint32_t step_start = 0;
  int client_left = 0, client_top = 0, client_width = 16, client_height = 16;
  int pl_stamps[2] = {};
  bool own_drag = false;
  int undivided_count = 0;
  bool click_flags[2] = {};
  int click_times[2] = {};
  int edge_mark_size = 48;
  RECT hit_rects[2] = {};
  int button_gesture[2] = {};
  tooltips_t* tooltips = nullptr;
  bool animating = false;
  viewer_timer_t* timer = nullptr;
  bool cursor_shown = true;
  int trackbar_gesture[6] = {};

  static constexpr int mark_size = 48;  // the bookmark mark's side, in pixels at any DPI
  RECT mark_rects[2] = {};                // per slot, as last drawn
  bool show_overlay = false;              // arrows and every mark visible
  int hot_hit = hit_none, pressed_hit = hit_none;
  POINT lupe_pos = {};  // the last mouse position
  bool is_mouse_inside = false;
  int walk_asked = 0;         // the last folder walk asked for: 1 next, -1 previous, 0 none

  // Press state: a left or right press holds the capture until its release, a capture loss or a drag
  // out of the view.
  bool button_down = false;
  POINT press_pos = {};     // the last left press, in client coordinates
  POINT press_offset = {};  // the truncated offsets at that press
  int pressed_item = -1;
  bool is_dragging = false;     // an OLE drag started from the view runs
  bool overlay_pinned = false;  // the overlay stays while the cursor is on an edge or a mark
  move_run_t move_run;
  // Gesture state kept between WM_GESTURE messages for the track bars.
  POINT pan_start = {};
  int pan_start_pos = 0, zoom_start_distance = 0, zoom_start_pos = 0;

 private:
  // One screenful step in reading order; a turn when the step leaves what is shown (viewer_steps.cpp).
  void step_div(bool forward);
  // Under the view lock: moves the target offset one screenful; false when a turn is due instead.
  bool step_inside(bool forward);
  // Arms the frame timer for the drawn offset to follow the target.
  void animate_step();
  // Posts the shown page's file-list item to the file list of every main window showing the viewer's
  // folder or a folder above it.
  void tell_file_lists();

  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT on_mouse_message(UINT message, WPARAM wparam, LPARAM lparam);
  void on_mouse_move(int x, int y);
  void on_lbutton_down(int x, int y);
  void on_lbutton_up(int x, int y);
  void on_rbutton_down(int x, int y);
  void on_rbutton_up();
  // False when the cursor is outside the view: the message goes on.
  bool on_mouse_wheel(WPARAM wparam, LPARAM lparam);
  void on_capture_changed();
  void on_mouse_leave();
  // The index of the page whose rectangle holds the client point, -1 for none.
  int item_at(int x, int y);
  // A press dragged out of the view with the drag option on starts an OLE drag of the pressed page.
  void try_drag_out(POINT screen);
  void toggle_bookmark(int index);
  void stop_overlay_timer();
  // Shows the system cursor again when the view hid it.
  void show_cursor_again();
  // A page-turn job of the view as an async operation working for its window.
  void run_page_job(void (viewer_view_t::*job)());
  void on_size();
  // A swap chain of client_width x client_height and the targets over it (fatal when not made).
  void make_swap_chain();
  // The back buffer's render-target view and Direct2D targets; again after the buffers are resized.
  void make_targets();
  // Unbinds and releases them, with the overlay bitmaps and the resampled copies made for them.
  void release_targets();
  // A failed resize is no failure of the program: on a lost device the view waits without targets for
  // the device to be built again; buffers that cannot take the size give way to a new swap chain.
  void resize_targets();
  // Whether the targets are there to draw on (not while a lost device is being replaced).
  bool has_targets() const { return swap_chain && rtv && d2d_render_target; }
  // The view's own references to the shared objects of dx11_res_t.
  void take_shared_objects();
  void draw_idle_picture();
  // A picture arrived: the queued turns run, then a repaint (viewer_turns.cpp).
  void replay_pending_turns();
  // One animation step of the drawn offset towards the target.
  void on_animation_tick();
  // The first frame of a page: the target offset at its reading start, or at its end entered backwards.
  void set_start_offset();
  // A quad drawn with the view's vertex shader and blend state into the bound render target.
  void draw_quad(const float quad[20], ID3D11PixelShader* shader, ID3D11SamplerState* sampler,
                 ID3D11ShaderResourceView* srv, const float constants[4]);
  // The page-turn arrows and the edge cursor icon, through Direct2D.
  void draw_overlays();
  void present();
};

}  // namespace g_t
