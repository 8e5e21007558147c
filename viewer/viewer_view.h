// The image viewer's picture area: the page list of what is on show, the view window with its swap
// chain and Direct2D targets, the shared Direct3D objects, the four picture loaders, the frame timer and
// the wait overlay. UI thread; the loaders and the timer run on threads of their own and meet the view
// under the view lock.
#pragma once
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "core/threads/memory_mapped_file.h"
#include "filesys/path_t.h"

namespace g_t {

class viewer_window_t;
class viewer_timer_t;
class tooltips_t;
class sandbox_t;
struct pl_item_t;

class viewer_view_t {
 public:
  struct dx11_res_t;                // viewer/viewer_dx11_res.h
  struct load_image_thread_t;       // viewer/load_image_thread.h
  struct load_image_size_thread_t;  // never made: the list of them stays empty
  class wait_window_t;              // viewer/wait_window.h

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
  // Draws the view now (the least of it until the drawing lands: the window repaints at once).
  void render();
  // The display scale of the shown spread in percent; -1 while none applies (sizes unknown, fitted).
  int get_zoom() const { return zoom; }
  // Keeps the content covering the view, or centres it where it is smaller than the view.
  void clip_offset();
  // The folder walk to the next or previous folder (the least of it: which one was asked for).
  void next_dir_async(bool skip_empty, bool from_turn);
  void prev_dir_async(bool skip_empty, bool from_turn);

  // --- The spread decision and dividing (viewer_spread.cpp).
  // For the spread starting at page + `offset`: -1 not decidable yet, 0 one page, 1 two pages. A
  // portrait last page gives 1: callers treat i + 1 >= n as one page.
  int is_two_pages(int offset);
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
  // Stores the per-folder position memory (grows with the position memory).
  void set_to_cursor_memory() {}
  // Shows `count` pictures as a temporary playlist (kept as paths until opening paths grows here).
  void set_paths_async(path_t** paths, int count);

  // Where the idle picture of `bitmap_w` x `bitmap_h` goes in a client area of `client_w` x `client_h`:
  // as high as the area unless that makes it too wide, centred.
  static D2D1_RECT_F idle_picture_rect(unsigned client_w, unsigned client_h, unsigned bitmap_w, unsigned bitmap_h);

  // The plug-in host pool the loaders decode with; the program's own unless a test gives its own.
  static sandbox_t* (*pool)();

  CRITICAL_SECTION* lock;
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
  com_ptr_t<ID2D1Bitmap> turn_marks[2], bookmark_marks[2];
  com_ptr_t<ID2D1Bitmap1> d2d_bitmap;
  com_ptr_t<ID2D1Bitmap> arrow_marks[2];
  com_ptr_t<IDropSource> drop_source;  // made with drag and drop
  com_ptr_t<IDropTarget> drop_target;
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

  std::vector<path_t> paths;  // what set_paths_async was given last
  int zoom = -1;              // set by the drawing
  int walk_asked = 0;         // the last folder walk asked for: 1 next, -1 previous, 0 none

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
  // The back buffer's render-target view and Direct2D targets; again after the buffers are resized.
  void make_targets();
  void resize_targets();
  void draw_idle_picture();
  // A picture arrived: the queued turns run, then a repaint (viewer_turns.cpp).
  void replay_pending_turns();
  // One animation step of the drawn offset towards the target.
  void on_animation_tick();
};

}  // namespace g_t
