// The folder tree of a main window's pane: the desktop downwards as shared, counted items, opened on
// demand, with the current folder's chain always shown; its rows, drawing, hit test, input and drags.
// UI thread; the icon fields and the lists are read by other threads under the program-wide lock.
//
// The facets live in files of their own: tree_model.cpp (items, traversal, open, close, re-listing,
// batching), tree_openers.cpp (the async openers), tree_layout.cpp (metrics, scroll ranges, display
// rows, hit test), tree_paint.cpp (drawing), tree_input.cpp (messages, mouse, keys, wheel) and
// tree_drag.cpp (the drop-target slots, the drop source and the drag window); the pinned folders in
// pin_list.cpp (the list, "pin.bin", add, remove, check, following renames and playlists),
// tree_pins.cpp (marking and reordering them in one tree) and tree_links.cpp (the live trees); the
// following of shell, playlist and saved-search changes in tree_changes.cpp.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/bytes.h"
#include "core/base/com_ptr.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/paths/path_t.h"
#include "ui/dnd/drop_target.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/window.h"

namespace g_t {

class saver_t;
class tree_window_t;
class scrollbar_t;

class tree_view_t : public toolkit_window_t, public drop_target_t::client_t {
 public:
  // One folder of the tree; the record begins with its path. Shared by the parent's child list, the
  // shown list, the update list and a drag window, each holding a reference: freed at zero only.
  struct item_t {
    item_t();
    ~item_t();
    item_t(const item_t&) = delete;
    item_t& operator=(const item_t&) = delete;

    void add_ref() { ref_count.fetch_add(1); }
    void release();
    // The item or a descendant is pinned / current.
    bool has_pin() const;
    bool has_current() const;
    // The item or one of its direct children is current.
    bool is_current_or_parent() const;
    // Every ancestor is open (the root counts as visible).
    bool is_visible() const;
    // The item of a path text in this subtree (case-insensitive); null when none.
    item_t* find(const wchar_t* text);
    // Marks the item and its ancestors open, taking one open count of each playlist node.
    void open();
    // Closes the item, releasing the children that hold no pin and no current item.
    void close();
    void clear_current();

    // --- Change following (tree_changes.cpp), under the tree's lock.
    // Queues the open folders whose file-system path is `text` (every open folder without `match`).
    void update_by_path(tree_view_t* tree, const wchar_t* text, bool match);
    // Collects the item whose file-system path was `old_text` (`depth` components): the walk of a
    // rename, which descends only where the old text can lie.
    void rename(const wchar_t* old_text, int depth, std::vector<item_t*>& found);
    // Moves this item below a renamed ancestor whose new list is `base_idl` and whose path text went
    // from `old_len` characters to `new_prefix`.
    void rebase(const ITEMIDLIST* base_idl, int depth, const std::wstring& new_prefix, size_t old_len);
    // Components of the item's file-system path (computed once); 0 for playlist entries.
    int get_path_depth();
    // Stores in each item the largest path depth of its subtree; returns this item's.
    int update_max_path_depth();
    // The icon and the name widths are looked up again.
    void reset_icon();
    // Playlist entries whose node changed take its name and path; open ones are re-listed.
    void update_pl_items(tree_view_t* tree);
    // The "<Everything>" root below the desktop is re-listed.
    void update_ev_items(tree_view_t* tree);
    // Items with a shell overlay look it up again.
    void reset_overlays();

    path_t path;
    item_t* parent = nullptr;
    uint8_t is_open = 0;
    uint8_t is_pin = 0;
    uint8_t is_current = 0;
    int32_t level = 0;
    int32_t name_width = 0;
    int32_t name_width_bold = 0;
    HICON icon = nullptr;
    uint8_t is_truncated = 0;
    std::atomic<int32_t> ref_count{1};
    int32_t icon_index = -1;
    int32_t icon_index_fast = -1;
    int32_t overlay_index = 0;
    uint8_t overlay_loaded = 0;
    uint8_t icon_by_type = 0;
    int32_t icon_size = 0;
    int32_t flat_index = -1;
    int32_t disp_row = -1;
    std::vector<item_t*> children;
    uint32_t pl_seen_change = 0;
    uint8_t path_depth_done = 0;
    int32_t path_depth = 0;
    int32_t max_path_depth = 0;
  };

  // One pinned folder of the process-wide list (pin_list.cpp). Fields change under the pin lock.
  struct pin_t {
    explicit pin_t(std::wstring pinned_text) : text(std::move(pinned_text)) {}
    // The entry's path once it has resolved, else null. Pin lock held. Paths are made from texts by
    // resolve_pins, without the lock.
    path_t* get_path();

    path_t path;
    int32_t pl_seen_change = 0;
    bool is_resolved = false;
    bool is_missing = false;  // no new attempt until cleared
    bool is_resolving = false;  // a pool thread is making the path
    // The first start's Downloads entry: its text becomes the made path's text, and it leaves the list
    // when no path can be made.
    bool takes_made_text = false;
    std::wstring text;        // the identity of the pin: equal ignoring ASCII case
  };

  // The ordered list of pins, as "pin.bin" stores it. The process's one list reads the per-user file;
  // a list of its own may read any file.
  class pined_paths_t {
   public:
    explicit pined_paths_t(const std::wstring& file);
    ~pined_paths_t();
    pined_paths_t(const pined_paths_t&) = delete;
    pined_paths_t& operator=(const pined_paths_t&) = delete;
    // The "pin.bin" form of the list. Pin lock held.
    void serialize(byte_vector_t& out) const;

    std::vector<pin_t*> entries;
    // False when the file exists but could not be read: the list is then never saved in this run.
    bool savable = true;
  };

  // The texts of a "pin.bin"; false when its version is not 1 (or it is too short to have one). An
  // entry that does not fit ends the list; a text ends at its first NUL or at its entry's end.
  // `whole` (when given) tells whether the file held exactly its counted entries and nothing more.
  static bool read_pin_texts(const uint8_t* bytes, size_t size, std::vector<std::wstring>& out,
                             bool* whole = nullptr);

  // Pin texts are the same when they differ at most in the case of ASCII letters, whatever the locale.
  static bool same_pin_text(const wchar_t* a, const wchar_t* b);

  // --- The process-wide pins (pin_list.cpp). Static: every tree of every main window shares them.
  // Makes the paths of the entries not yet tried (without the lock); a new resolution tells every
  // tree. Not with the pin lock held.
  static void resolve_pins();
  static pined_paths_t& get_pined_paths();
  static CRITICAL_SECTION* get_pin_lock();
  // Pins the item of `path` (once per text); runs to its end.
  static void add_pin_async(path_t* path);
  // Removes every pin whose text equals `text`.
  static void remove_pin_async(const wchar_t* text);
  // Tries the unresolved pins on a pool thread; one text that now resolves is enabled per check.
  static void check_pin();
  // Queued playlist changes were announced: pinned playlist entries follow their nodes.
  static void on_update_playlist_pins();
  // One shell change event, after every view has handled it: pins follow renames and are checked
  // when folders or drives appear.
  static void on_shell_change_pins(change_notify_t::cn_event_t* ev);
  // The saver link sends the list as kind 1 and is told when the pins change.
  static void install_pin_saver(saver_t& link);
  // The pins changed: the saver link sends them on its next round.
  static void mark_pins_changed();

  // --- The live trees (tree_links.cpp).
  // Runs `fn` on every live tree with the thread's window id set to the tree's main window.
  static void for_each_tree(const std::function<void(tree_view_t*)>& fn);
  // Posts WM_APP+115 to every live tree that has none queued.
  static void post_pins_changed();
  // Gives the file system's change fan-out the trees' answers.
  static void install_change_links();

  // What lies under a point.
  enum hit_t : int { hit_none = 0, hit_below = 1, hit_label = 2, hit_triangle = 3, hit_pin = 4 };

  // The IDropSource of a folder dragged out with the left button.
  class drop_source_t;
  // The translucent window that carries a folder dragged out with the right button.
  class drag_window_t;
  // The icon threads (tree_icons.h).
  class load_icons_fast_thread_t;
  class load_icons_thread_t;
  class load_icons_overlay_thread_t;

  using opener_t = std::function<void(pane_host_t*, path_t*)>;

  explicit tree_view_t(tree_window_t* tw);
  ~tree_view_t() override;

  // --- Model (tree_model.cpp).
  void update_traverse();
  // Re-lists the item's child folders, keeping the objects of the children that are still there.
  void update_item(item_t* item);
  // Queues the item for re-listing 150 ms after the last request (timer 111).
  void push_update_item(item_t* item);
  // Runs the queued re-listings (timer 111).
  void run_updates();
  // Drops every item and starts again from a new desktop.
  void reset();
  item_t* find(const wchar_t* text) { return desktop ? desktop->find(text) : nullptr; }
  // The first shown item marked current; null when none.
  item_t* get_current() const;
  // --- Pins in this tree (tree_pins.cpp).
  // Marks the pinned folders anew, making the items along a pin's path the tree lacks.
  void update_pin();
  // Puts the pin list into the order of this tree's shown items (inside update_traverse).
  void reorder_pins();
  // The item of a path text, linking the missing items along it from `made` (paths a pool thread made
  // for their prefix texts, taken out as they are used); null when one is not made yet, whose prefix
  // text and those after it are added to `wanted`.
  item_t* make_pin_items(const wchar_t* text, std::vector<std::pair<std::wstring, path_t>>& made,
                         std::vector<std::wstring>& wanted);
  // Makes the paths of `wanted` on a pool thread; they come back in made_pin_paths with WM_APP+115.
  void make_pin_paths(std::vector<std::wstring> wanted);

  // --- Change following (tree_changes.cpp).
  void on_shell_change(change_notify_t::cn_event_t* ev);
  // The renamed item takes its new name from `new_idl`, the items below follow, its parent is
  // re-listed later; nothing changes when the new path cannot be made.
  void rename_item(item_t* item, const ITEMIDLIST* new_idl);
  // The reinit of the frame: the pins are brought up to date.
  void reinit() { update_pin(); }

  // --- Openers (tree_openers.cpp), inside async operations.
  // Opens the item of a path text and its ancestors, listing what is needed; null when it is not there.
  item_t* open_item_async(const std::wstring& text);
  // Shows a path as the current folder, making the missing items along it (opening none).
  void set_path_async(const path_t& path);
  // Opens a closed item, closes an open one.
  void on_click_triangle_async(item_t* item);
  // Opens the item under a client point (or the current one) with `opener`; 0 when `at_point` is set
  // and the point is on no row label, else 1.
  int open_any(bool at_point, int x, int y, bool new_window, bool real_path, const opener_t& opener);
  // The opener of the pane this tree serves.
  opener_t default_opener() const;
  // Starts an async operation that runs `opener` for `target` with a copy of `path`; fails when
  // there is no target.
  static void start_open(pane_host_t* target, const path_t& path, const opener_t& opener);

  // --- Layout (tree_layout.cpp).
  void change_dpi(int new_dpi) override;
  // Its bitmaps of the lost device become the new device's (dx11_t::renew).
  void device_restored() override;
  int get_item_height() const { return text_height + 2 * pad_y; }
  // Rows that fit the client height.
  int get_h_count() const;
  void update_scroll_range();
  void update_scroll_pos();
  void update_display();
  void update_disp_name_width();
  hit_t hit_test(int x, int y, int* row) const;
  bool is_pin_draw(const item_t* item, int row) const;
  void show_item(const wchar_t* text);
  // Scrolls up until none of `items` (null ones skipped) lies under the sticky rows at the top, so a
  // folder the tree has just opened or marked current keeps a row of its own. Tree lock not held.
  void keep_out_of_sticky_rows(std::initializer_list<const item_t*> items);
  // How many rows at the top the desktop and the chain to the current folder cover at scroll
  // position `pos` with `size` rows shown. Tree lock held.
  int top_sticky_count(int pos, int size) const;
  // The space an item's row needs to show its name whole.
  int item_extent(item_t* item);

  // --- Icon threads (tree_icons.cpp).
  void start_icon_threads();
  // Ends all three, waiting for loads in progress.
  void stop_icon_threads();
  void wake_icon_threads();

  // --- Drawing (tree_paint.cpp).
  void draw_item_rt(ID2D1RenderTarget* target, const RECT& rect, item_t* item, int row, bool draw_pin);
  void draw_item_dc(HDC dc, const RECT& rect, item_t* item, int row, bool draw_pin);

  // --- Drag and drop (tree_drag.cpp). The slots of the shared drop target (screen points).
  path_t* dt_hit_test(int x, int y) override;
  void dt_drag_enter(int x, int y) override;
  void dt_drag_over(int x, int y) override;
  void dt_drag_leave() override;
  void dt_drop() override;
  void start_ole_drag(item_t* item);

  tree_window_t* tw;
  com_ptr_t<ID2D1Bitmap> strip;  // the toolkit's image strip
  IImageList* img_list = nullptr;
  back_dc_t back_dc{128};
  font_t font, font_bold;
  int text_height = 18;
  com_ptr_t<drop_target_t> drop_target;
  drop_source_t* drop_source = nullptr;
  item_t* desktop = nullptr;
  std::vector<item_t*> flat_list;
  std::vector<item_t*> disp_list;
  int hover_hit = hit_none, hover_row = -1;
  int press_hit = hit_none, press_row = -1;
  int press_x = 0, press_y = 0;
  bool is_right_drag = false;
  bool is_drag_source = false;
  int first_fixed_row = 0, last_fixed_row = 0;
  int pad_y = 2, indent = 8, pin_width = 24, box_width = 16;
  int fast_load_centre = 0, fast_load_step = 0;
  std::unique_ptr<load_icons_fast_thread_t> load_icons_fast_thread;
  std::unique_ptr<load_icons_thread_t> load_icons_thread;
  std::unique_ptr<load_icons_overlay_thread_t> load_icons_overlay_thread;
  int drop_row = -1;
  std::unique_ptr<tooltips_t> tooltips;
  std::unique_ptr<drag_window_t> drag_window;
  std::vector<item_t*> update_list;
  uint8_t pin_update_posted = 0;
  // Paths made for the prefixes of pins this tree lacks, and whether a pool thread is making some.
  // Program-wide section held.
  std::vector<std::pair<std::wstring, path_t>> made_pin_paths;
  bool pin_paths_pending = false;
  int wheel_rest_v = 0, wheel_dir_v = 0, wheel_rest_h = 0, wheel_dir_h = 0;
  POINT pan_start = {}, pan_start_pos = {};

  static constexpr UINT_PTR update_timer = 111;
  static constexpr UINT update_delay_ms = 150;
  static constexpr UINT pins_changed_message = WM_APP + 115;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // tree_input.cpp
  void on_mouse_move(int x, int y);
  void on_button_down(UINT message, int x, int y);
  void on_button_up(UINT message, int x, int y);
  void on_key_down(WPARAM key, LPARAM flags);
  void on_wheel(bool horizontal, int delta);
  void go_to(item_t* item);
  void paint();
  // The async operation of kind 1 that toggles `item`.
  void toggle_async(item_t* item);
  // The async operation of kind 1 that unpins a pinned item and pins any other (tree_pins.cpp).
  void toggle_pin_async(item_t* item);
  // Merges a listing into a closed item (the listing's records are consumed).
  void merge_listing(item_t* target, std::vector<item_t*>& fresh);
  bool in_client(int x, int y) const;
  // tree_drag.cpp: the shared drop target for this window, registered with the main window.
  void register_drop_target();
};

// The live trees: a tree joins at construction and leaves at destruction (tree_links.cpp).
void register_tree(tree_view_t* tree);
void unregister_tree(tree_view_t* tree);
// Whether `tree` is registered and not yet destroyed. Program-wide section held.
bool is_live_tree(const tree_view_t* tree);

// The bold font is used for the current item and the items above it.
inline bool is_bold_item(const tree_view_t::item_t* item) { return item->is_current || item->has_current(); }

}  // namespace g_t
