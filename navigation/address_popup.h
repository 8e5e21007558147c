// The address bar's drop-down list: up to 16 rows of folders (or given paths) under an anchor, chosen with
// the mouse or the keys, parked off screen at (-10000, -10000) while closed. Rows of paths the caller
// keeps alive are made only as they come into view or near it. UI thread; the icon threads that fill
// the rows' icon fields meet the rows only under `lock`, and skip rows not made yet.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/async/message_hook.h"
#include "core/base/cs.h"
#include "filesys/paths/path_t.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/window.h"

namespace g_t {

// Whether two path texts are equal, ignoring case.
inline bool same_path_text(const wchar_t* a, const wchar_t* b) {
  return ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

class address_popup_t : public toolkit_window_t, public message_hook_t {
 public:
  // One row. The layout starts with the path so that the listing can hand out its records as rows.
  struct item_t {
    path_t path;
    std::atomic<int32_t> ref_count;  // extra references: 0 means one owner
    int32_t name_width;              // 0: not measured yet
    HICON icon;
    int32_t icon_index;       // system image-list index + 1; 0: none yet
    int32_t fast_icon_index;  // the same from the fast loader, used while `icon_index` is 0
    int32_t overlay_index;    // 0: not looked up, >0: overlay number, <0: none
    uint8_t name_cut;         // the name did not fit at the last paint

    // A zeroed row with an empty path, or a copy of `source`'s path.
    static item_t* make(const path_t* source = nullptr);
    void add_ref() { ref_count.fetch_add(1); }
    // Drops a reference; the last one destroys the icon and the row.
    void release();
  };

  // The owner's answers.
  struct notify_t {
    // Row `index`, whose path is `path` (valid only during the call), was chosen.
    virtual void on_click(address_popup_t* popup, path_t* path, int index) = 0;
    // Row `index` became the hovered row by the mouse or the arrow keys.
    virtual void on_hover(address_popup_t* popup, path_t* path, int index) = 0;

   protected:
    ~notify_t() = default;
  };

  // The icon threads (popup_icons.h).
  class load_icons_fast_thread_t;
  class load_icons_thread_t;
  class load_icons_overlay_thread_t;

  static constexpr int max_rows = 16;
  static constexpr int parked = -10000;

  address_popup_t(main_window_base_t* mw, notify_t* notify, bool keep_focus);
  ~address_popup_t() override;

  // Empties the list for a recycled main window, without moving it.
  void reset();
  void change_dpi(int new_dpi) override;
  // Width x (row height x visible rows).
  SIZE calc_size() const;
  // Inside an async operation: lists the folder children of `folder` (the desktop first when it is the
  // desktop) and opens under `anchor` (screen), hovering the child whose path text is `select`.
  void popup_async(RECT anchor, path_t folder, const wchar_t* select);
  // Opens with copies of `paths`, in order, and the desktop last with `add_desktop`. With `keep`, which
  // keeps the paths alive for as long as the list holds it, a row is copied only once it comes near view.
  void popup(const RECT* anchor, path_t* const* paths, int count, bool add_desktop,
             std::shared_ptr<const void> keep = nullptr);
  // Parks the list; a parked list counts as closed.
  void close();
  bool is_open() const;
  void message_hook(MSG* msg) override;
  // The row under a client point (not compared with the row count), or -1 outside the client area.
  int hit_test(int x, int y) const;
  // Hovers a row and scrolls it into view, two rows from either end.
  void show_item(int index);
  // Chooses a row (nothing for an index out of range), then closes.
  void enter(int index);
  // Row `index` (in range), made first when it was not yet (takes the lock).
  item_t* row_at(int index);

  int row_height() const { return text_height + 2 * margin; }
  int visible_rows() const { return static_cast<int>(rows.size()) < max_rows ? static_cast<int>(rows.size()) : max_rows; }
  int scroll_pos() const { return scrollbar->pos; }

  main_window_base_t* mw;
  HWND owner;
  std::unique_ptr<scrollbar_t> scrollbar;
  back_dc_t back_dc{128};
  font_t font;
  int text_height = 18;
  int icon_range = 32;
  int margin = 2;
  int width = 300;
  // Null where a row is not made yet: `pending` holds its path, which `pending_owner` keeps alive.
  std::vector<item_t*> rows;
  std::vector<const path_t*> pending;
  std::shared_ptr<const void> pending_owner;
  int hover = -1;
  int pressed = -1;
  item_t* desktop_item = nullptr;
  struct load_cursor_t {
    int centre = 0, step = 0;
  } load_cursors[3];
  std::unique_ptr<tooltips_t> tooltips;
  HWND focus_before = nullptr;
  bool keep_focus;
  bool skip_move = false;
  POINT last_mouse = {};
  shadow_window_t* shadow = nullptr;
  notify_t* notify;
  int wheel_rest = 0, wheel_direction = 0;
  POINT pan_start = {}, pan_last = {};
  CRITICAL_SECTION* lock = cs_t::inst();
  std::unique_ptr<load_icons_fast_thread_t> load_icons_fast_thread;
  std::unique_ptr<load_icons_thread_t> load_icons_thread;
  std::unique_ptr<load_icons_overlay_thread_t> load_icons_overlay_thread;

  // popup_icons.cpp. The threads start with the first waking (the list's first opening), so a list
  // that never opens costs no threads; waking for a list that opens also clears their abort flags.
  void start_icon_threads();
  void stop_icon_threads();
  void wake_icon_threads(bool opening);
  // A closed list: the threads end their rounds after their current batch.
  void abort_icon_threads();

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void release_rows();
  // Makes the rows a page above the row `top` to two pages below it (the lock held).
  void make_rows_near(int top);
  void release_shadow();
  // Sizes, places and prepares an opened list (the lock held); `select` preselects a row.
  void open_rows(const RECT& anchor, const wchar_t* select);
  void place(const RECT& anchor);
  void show_and_focus();
  void on_mouse_move(LPARAM lparam);
  void on_wheel(WPARAM wparam);
  void on_key(WPARAM key);
  void paint();
};

}  // namespace g_t
