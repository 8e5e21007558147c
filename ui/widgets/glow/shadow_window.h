// The blue glow around pop-ups and hovered parts: a click-through layered pop-up with a per-pixel image,
// pooled per main window and owner so that glows that come and go at every mouse move reuse a few
// windows. UI thread; only the use count is changed atomically.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/device/back_dc.h"
#include "ui/widgets/main_window_base.h"
#include "ui/widgets/window.h"

namespace g_t {

class shadow_window_t : public toolkit_window_t {
 public:
  // A new glow window owned by `parent`, in use once, not yet shown.
  shadow_window_t(main_window_base_t* mw, HWND parent);
  ~shadow_window_t() override;

  // A glow around `window`'s rectangle (clipped by its ancestors) at constant opacity `alpha`, from the
  // pool when a free one of `mw` and the same owner exists. Returns a counted reference. The second
  // argument is not used (callers pass their main window's handle or null).
  static shadow_window_t* attach(main_window_base_t* mw, HWND unused, HWND window, int dpi, int alpha);
  // A glow around `rect` (screen; clipped in place by the ancestors of `window`) at full opacity. Pool
  // entries match by owner alone. The second and last arguments are not used.
  static shadow_window_t* attach(main_window_base_t* mw, HWND unused, HWND window, int dpi, RECT* rect,
                                 int unused_alpha);
  // Renders the glow around `rect` (screen) for `window` and shows it. `inner` adds a band inside the
  // rectangle (the main window's sizing frame).
  void attach(HWND window, int dpi, RECT* rect, int alpha, bool inner);
  // The same at full opacity for a glow driven from a thread of its own: placed right above `window`'s
  // top-level window without reading the UI thread's list of the program's windows.
  void attach_above(HWND window, int dpi, RECT* rect, bool inner);
  // Renders the glow again around `window`'s current rectangle at full opacity.
  void update(HWND window, int dpi, int unused);
  // Drops one use; the last one hides the glow and frees it for reuse.
  void release();
  // Hides the glow and forgets the window it surrounds.
  void detach();

  // Every glow window of the process, in creation order.
  static std::vector<shadow_window_t*>& sw_list();
  // Destroys the glows of a main window that is going away.
  static void destroy_all(main_window_base_t* mw);

  HWND window = nullptr;  // what the glow surrounds; null while detached
  HWND parent = nullptr;  // the owner given at creation
  volatile LONG use_count = 1;
  main_window_base_t* mw = nullptr;
  memory_dc_t dc;           // holds the glow image
  uint32_t* bits = nullptr;  // its pixels: bottom-up rows, premultiplied 0xAARRGGBB
  bitmap_handle_t bmp;
  POINT position = {};  // screen position of the image
  SIZE size = {};

 private:
  static shadow_window_t* take(main_window_base_t* mw, HWND owner, bool match_main_window);
  // Draws the glow image around `rect` and puts it on the screen.
  void render(HWND target, int dpi, RECT* rect, int alpha, bool inner);
  // Shows the glow below `insert_after` in the z-order (null: where it is).
  void show_below(HWND insert_after);
  HGDIOBJ first_bmp_ = nullptr;  // the DC's own bitmap, selected back before ours is deleted
};

// Glow width at `dpi`: 10 pixels at 96 DPI.
inline int glow_width(int dpi) { return dpi * 10 / 96; }

// Paints the glow into a `width` x `height` image of bottom-up rows that are already cleared, around
// the rectangle that leaves a band of `s` pixels on every side; `inner` adds the band inside it.
void paint_glow(uint32_t* pixels, int width, int height, int s, bool inner);

}  // namespace g_t
