// What the three painters of the file-list view share: the highlight brushes, the two Direct3D passes'
// pipeline states, textures made from the loaders' bitmaps, and the back buffer's device context for the
// GDI pass. UI thread, between a painter's start and its end.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>
#include <d2d1_1.h>

#include "core/base/com_ptr.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

// The four gradients of one paint: current item, current and hovered, hovered, drop target.
struct paint_brushes_t {
  explicit paint_brushes_t(ID2D1RenderTarget* rt);
  // Fills `r` for the item's states in the fixed order: focus, hover, selection, drop target. The
  // hover and selection gradients are the pressed hover one on the current item.
  void fill_states(ID2D1RenderTarget* rt, const RECT& r, bool focus, bool hover, bool selected, bool drop) const;

  com_ptr_t<ID2D1LinearGradientBrush> current, hover_current, hover, drop;
};

// Starts the Direct2D pass: the background of `r` is black.
void begin_highlight_pass(ID2D1RenderTarget* rt, const RECT& r);

// Binds the view's pipeline over the client area for the picture pass; `text` swaps in the text
// manager's sampler and blend state.
void bind_quad_pipeline(filelist_view_t* view, bool text);

// Makes the item's thumbnail texture for size `wanted` from its bitmap when the bitmap was made for that
// size and the texture was not. Holds the view lock while it reads the bitmap: a loader may replace it.
void update_thumb_srv(filelist_view_t* view, filelist_view_t::item_t* item, int wanted);
// The item's icon texture, made from its pixels when missing (under the view lock); null when none.
ID3D11ShaderResourceView* icon_srv_of(filelist_view_t* view, filelist_view_t::item_t* item);
// A Direct3D texture of a top-down text bitmap of w x h pixels; null without pixels.
com_ptr_t<ID3D11ShaderResourceView> make_text_srv(mmf_resource_t* region, int w, int h);

// The name of the report and list modes at (x, top): rendered on one line at its measured width when
// missing; when wider than `room` it is cut `ellipsis` pixels short of it (the GDI pass draws "...") and
// `name_clipped` is set. The name keeps its pixel width: the quad crops, never scales. Under the view lock.
void add_single_line_name(filelist_view_t* view, filelist_view_t::quad_batch_t& batch, filelist_view_t::item_t* item,
                          int x, int top, int room, int ellipsis);

// The back buffer's device context for the GDI pass: HALFTONE stretching, the view's font, white text on
// a transparent background. `dc` is null when the surface gives none; the pass is then skipped.
class gdi_pass_t {
 public:
  explicit gdi_pass_t(filelist_view_t* view);
  ~gdi_pass_t();
  gdi_pass_t(const gdi_pass_t&) = delete;
  gdi_pass_t& operator=(const gdi_pass_t&) = delete;

  // Draws image `index` of `list` scaled into the square at (x, y).
  void draw_image(IImageList* list, int index, int x, int y, int edge) const;
  // The item's overlay from `list` in the square at (x, overlay_y), or else for a link the shortcut arrow
  // in the square at (x, link_y).
  void draw_marks(IImageList* list, filelist_view_t::item_t* item, int x, int overlay_y, int link_y, int edge) const;
  // The rubber band from the view's start point to the pointer, while one is being drawn.
  void draw_band(filelist_view_t* view) const;
  // "..." right in `r`.
  void draw_ellipsis(const RECT& r) const;

  HDC dc = nullptr;

 private:
  com_ptr_t<IDXGISurface1> surface_;
  HGDIOBJ old_font_ = nullptr;
  COLORREF old_color_ = 0;
  int old_mode_ = 0;
  int old_stretch_ = 0;
};

// The width of "..." in the view's font (on the view window's device context).
int ellipsis_width(filelist_view_t* view);

}  // namespace g_t
