// Drawing the playlist view into its back buffer: row backgrounds, triangles, playlist images and marks
// with Direct2D; brackets, rubber band, icons, names and drop feedback with GDI; then the current-child
// images with Direct2D again. UI thread, under the view's lock.
#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>
#include <shlwapi.h>

#include <algorithm>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "panes/playlist/playlist_seams.h"
#include "panes/playlist/playlist_view.h"
#include "ui/device/device_loss.h"
#include "ui/device/draw.h"
#include "ui/device/item_icon.h"

namespace g_t {

namespace {

// These are cell indexes into the image strip; play_mode selects an entry of this table.
constexpr int play_mode_cells[4] = {3, 31, 32, 34};
constexpr int pinned_cell = 33, unpinned_cell = 36;
constexpr int shuffle_on_cell = 54, shuffle_off_cell = 53;
constexpr int playlist_cell = 35;
constexpr int current_cell = 40, playing_cell = 41, stopped_cell = 42;
// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a name
// as it is. Names are measured with the same flags, so a change here must be made there too.
constexpr UINT name_flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

void fill(ID2D1RenderTarget* target, int left, int top, int right, int bottom, bool pressed, color_t color) {
  RECT rc = {left, top, right, bottom};
  fill_rect(target, &rc, pressed, color);
}

// A node without a parent counts as current. Otherwise its unique_name is compared, ignoring case,
// with the name its parent remembers, and an empty remembered name matches no child.
bool is_current_child(const pl_item_t* node) {
  if (!node->parent) return true;
  const path_wstring_t& current = node->parent->current_name;
  return current.size() != 0 && ::lstrcmpiW(current.c_str(), node->unique_name.c_str()) == 0;
}

}  // namespace

// The strip is one row of square cells, so its height gives the side of a cell: at 32, cell 3 is
// read from x 96 to 128. The cell is scaled to text_height, and nothing is drawn while there is no
// strip.
void playlist_view_t::draw_strip_image(ID2D1RenderTarget* target, int cell, int left, int top) {
  if (!strip) return;
  const float side = strip->GetSize().height;
  const D2D1_RECT_F source = {cell * side, 0, (cell + 1) * side, side};
  const D2D1_RECT_F dest = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + text_height),
                            static_cast<float>(top + text_height)};
  target->DrawBitmap(strip.get(), dest, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, source);
}

// Places marks from the right edge inwards and leaves their number in mark_count, which the name
// drawing later subtracts from its space. A highlighted row shows its full set, so the marks stand
// in the columns hit_test expects; otherwise only set marks appear and close up to the right.
void playlist_view_t::paint_marks(ID2D1RenderTarget* target, pl_item_t* node, int slot, int top, bool highlighted) {
  (void)slot;
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  int& count = node->view[wid].mark_count;
  count = 0;
  const int image_top = top + (get_item_height() - text_height) / 2;
  auto place = [&](int cell) {
    ++count;
    // With a width of 300, mark_width 24 and text_height 16, the first image starts at 280 and the
    // second at 256.
    draw_strip_image(target, cell, rc.right - count * mark_width + (mark_width - text_height) / 2, image_top);
  };
  // Mode 0 is the default and shows only on a highlighted row. The mask keeps the index inside the
  // four-entry table.
  if (node->play_mode != 0 || highlighted) place(play_mode_cells[node->play_mode & 3]);
  if (node->is_pin || highlighted) place(node->is_pin ? pinned_cell : unpinned_cell);
  if (!is_file_entry(node) && (node->is_shuffle || highlighted))
    place(node->is_shuffle ? shuffle_on_cell : shuffle_off_cell);
}

// Direct2D must finish the backgrounds before GDI draws on the same buffer, and paint_marks has to
// run before the names, which need mark_count.
void playlist_view_t::on_paint_back_dc(const RECT& update) {
  lock_t l(lock);
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  const int W = rc.right, h = get_item_height(), p = v_pos(), hx = h_pos() * indent;
  // The update is widened to whole rows: with h at 20, an update from 25 to 50 becomes 20 to 60.
  RECT area = {0, update.top / h * h, W, (update.bottom / h + 1) * h};
  // The buffer is kept while it covers the client area. The minimum of 1 covers an empty client
  // area.
  if (!back_dc.dc || back_dc.img_w < W || back_dc.img_h < rc.bottom)
    back_dc.resize(std::max<int>(W, 1), std::max<int>(rc.bottom, 1));
  const bool idle = press_hit == hit_outside;
  const pl_item_t* playing = pl_window_links_t::playing_node(wid);
  auto slot_in_area = [&](int s) { return (s + 1) * h > area.top && s * h < area.bottom; };
  auto x0_of = [&](const pl_item_t* node) { return node->view[wid].depth * indent - hx; };
  const int icon_dx = icon_size + (mark_width - text_height) / 2;
  const int icon_dy = (h - text_height) / 2;

  // Bound anew on each paint, because building the marker strip below leaves the shared target
  // bound to another DC.
  rt->BindDC(back_dc.dc.get(), &rc);
  rt->BeginDraw();
  rt->SetTransform(D2D1::Matrix3x2F::Identity());
  fill_rect(rt, &area, false, color_t::black);
  for (int s = 0; s < disp_size(); ++s) {
    pl_item_t* node = disp_rows[static_cast<size_t>(s)];
    // A placeholder draws nothing itself; it only marks where its parent's bracket ends.
    if (node->is_placeholder || !slot_in_area(s)) continue;
    const int r = node->view[wid].row, top = s * h, bottom = top + h;
    auto hovered = [&](int part) { return hover_hit == part && hover_row == r; };
    auto pressed_here = [&](int part) { return press_hit == part && press_row == r; };
    // Lit when hovered with nothing pressed, or hovered after being pressed here (then drawn pressed).
    auto lit = [&](int part) { return hovered(part) && (idle || pressed_here(part)); };
    // The row fills are layered, so their order decides which state shows on top: focus, sticky
    // slot, selection, then the name's hover.
    if (r == focus_row) fill(rt, 0, top, W, bottom, false, color_t::face);
    if (s < first_normal_slot || s > last_normal_slot) fill(rt, 0, top, W, bottom, false, color_t::special);
    if (is_selected(r)) fill(rt, 0, top, W, bottom, false, color_t::hover);
    // Unlike the other parts, a pressed name keeps its row lit after the pointer leaves it; only
    // the pressed look needs the pointer still there.
    if ((hovered(hit_name) && idle) || pressed_here(hit_name))
      fill(rt, 0, top, W, bottom, pressed_here(hit_name) && hovered(hit_name), color_t::hover);
    const int x0 = x0_of(node);
    if (lit(hit_triangle)) fill(rt, x0, top, x0 + icon_size, bottom, pressed_here(hit_triangle), color_t::hover);
    const bool file = is_file_entry(node);
    // k counts columns from the right edge. File entries have no shuffle column, and the sum below
    // relies on the play mode, pin and shuffle hit values being consecutive in that order.
    for (int k = 1; k <= (file ? 2 : 3); ++k) {
      const int part = hit_play_mode + k - 1;
      if (lit(part)) fill(rt, W - k * mark_width, top, W - (k - 1) * mark_width, bottom, pressed_here(part), color_t::hover);
    }
    // Highlighting brings out the unset marks too, so that they can be clicked. Hovering the
    // triangle does not count.
    bool highlighted = is_selected(r) || (hovered(hit_rest) && idle);
    for (int part : {int(hit_play_mode), int(hit_pin), int(hit_shuffle), int(hit_name)})
      if ((hovered(part) && idle) || pressed_here(part)) highlighted = true;
    if (!file) {
      RECT box = {x0, top, x0 + icon_size, bottom};
      fill_triangle(rt, &box, node->is_open[wid] ? 3 : 2);
    }
    // Nodes with a path get their icon in the GDI pass below, at the same offsets.
    if (!node->is_path_assign) draw_strip_image(rt, playlist_cell, x0 + icon_dx, top + icon_dy);
    paint_marks(rt, node, s, top, highlighted);
  }
  end_draw(rt);

  HDC dc = back_dc.dc.get();
  HPEN pen = nullptr;
  {
    LOGBRUSH white = {BS_SOLID, RGB(255, 255, 255), 0};
    // PS_ALTERNATE sets every other pixel and is valid only for cosmetic pens. The pen is
    // deselected again before it is deleted.
    pen = ::ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &white, 0, nullptr);
  }
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  // The null brush keeps the rubber band's Rectangle from painting over the rows inside it.
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  // Brackets from an open node down to its placeholder.
  const int limit = std::min(rows_size(), p + static_cast<int>(rc.bottom) / h);
  // Starts at row 0 rather than at the page, since a node scrolled off the top may have a bracket
  // that reaches into view.
  for (int i = 0; i < limit; ++i) {
    pl_item_t* node = rows[static_cast<size_t>(i)];
    if (node->is_placeholder || !node->is_open[wid]) continue;
    // Stays at limit when the placeholder is below the page; the line then runs past the last
    // normal slot and is cut there.
    int e = limit;
    for (int j = i + 1; j < limit; ++j) {
      const pl_item_t* n = rows[static_cast<size_t>(j)];
      if (n->is_placeholder && n->parent == node) {
        e = j;
        break;
      }
    }
    const int x = node->view[wid].depth * indent + icon_size / 2 - hx;
    // The line goes from under the node to the middle of its placeholder's row: node 2,
    // placeholder 5, p 0 and h 20 give 60 to 110.
    int top = (i + 1 - p) * h;
    int bottom = (e - p) * h + h / 2;
    if (bottom < first_normal_slot * h) continue;
    // Clipped to the normal slots, because sticky slots show rows from elsewhere in the list.
    top = std::max(top, first_normal_slot * h);
    const int cut = (last_normal_slot + 1) * h;
    const bool is_cut = bottom > cut;
    bottom = std::min(bottom, cut);
    if (top > bottom) continue;
    ::MoveToEx(dc, x, top, nullptr);
    ::LineTo(dc, x, bottom);
    // The foot is drawn only where the real end is in view.
    if (!is_cut) ::LineTo(dc, W, bottom);
  }
  if (is_rubber_band) {
    POINT c;
    ::GetCursorPos(&c);
    ::ScreenToClient(handle.get(), &c);
    ::Rectangle(dc, std::min(press_point.x, c.x), std::min(press_point.y, c.y), std::max(press_point.x, c.x) + 1,
                std::max(press_point.y, c.y) + 1);
  }
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);

  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF old_color = ::SetTextColor(dc, RGB(255, 255, 255));
  // The dots are measured in both fonts, as a row may be drawn in either.
  SIZE dots = {}, dots_bold = {};
  ::GetTextExtentPoint32W(dc, L"...", 3, &dots);
  ::SelectObject(dc, font_bold.get());
  ::GetTextExtentPoint32W(dc, L"...", 3, &dots_bold);
  filesys_t* fs = filesys_t::inst();
  IImageList* list = filesys_t::get_img_list(text_height);
  for (int s = 0; s < disp_size(); ++s) {
    pl_item_t* node = disp_rows[static_cast<size_t>(s)];
    if (node->is_placeholder || !slot_in_area(s)) continue;
    pl_item_t::window_view_t& v = node->view[wid];
    const int top = s * h, x0 = x0_of(node);
    if (node->is_path_assign) {
      const int ix = x0 + icon_dx, iy = top + icon_dy;
      // A negative img_idx means this window has no image index of its own, so the shared one is
      // used.
      const int index = v.img_idx >= 0 ? v.img_idx : node->shared_icon_idx;
      draw_item_icon(dc, ix, iy, text_height, list,
                     {v.icon, index, node->overlay_idx, (node->path.attributes & SFGAO_LINK) != 0}, fs->link_icon);
    }
    const bool bold = is_bold(node);
    ::SelectObject(dc, bold ? font_bold.get() : font.get());
    const int width = bold ? v.bold_name_width : v.name_width;
    const int d = bold ? dots_bold.cx : dots.cx;
    // For example, W 300 with two marks of 24 gives xr 252; x0 40 and icon_size 20 give xt 84,
    // leaving 168 for the name.
    const int xt = x0 + icon_size + mark_width, xr = W - v.mark_count * mark_width, a = xr - xt;
    const wchar_t* name = node->name.c_str();
    const int length = static_cast<int>(node->name.size());
    // The whole name is drawn if it fits, or if the space cannot hold the dots plus a pixel of
    // text; DrawTextW clips it in that case. Otherwise a name 120 wide in a space of 100 with dots
    // of 12 gets 88 and the dots take the rest.
    if (width <= a || a - d < 1) {
      RECT space = {xt, top, xr, top + h};
      ::DrawTextW(dc, name, length, &space, name_flags);
      v.is_name_cut = a - d < 1 ? 1 : 0;
    } else {
      RECT space = {xt, top, xt + a - d, top + h};
      ::DrawTextW(dc, name, length, &space, name_flags);
      RECT tail = {xt + a - d, top, xr, top + h};
      ::DrawTextW(dc, L"...", 3, &tail, name_flags);
      v.is_name_cut = 1;
    }
  }
  ::SetTextColor(dc, old_color);
  ::SetBkMode(dc, old_mode);
  ::SelectObject(dc, old_font);

  HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  // The drop rows index rows, not slots, so the scroll position is subtracted. The bar is three
  // pixels high, centred on the row's top edge.
  if (drop_insert_row >= 0 && drop_insert_row < rows_size()) {
    const int y = (drop_insert_row - p) * h;
    RECT bar = {rows[static_cast<size_t>(drop_insert_row)]->view[wid].depth * indent - hx, y - 1, W, y + 2};
    ::FillRect(dc, &bar, white);
  }
  if (drop_into_row >= 0 && drop_into_row < rows_size()) {
    const int y = (drop_into_row - p) * h;
    const int x = rows[static_cast<size_t>(drop_into_row)]->view[wid].depth * indent - hx;
    const RECT bars[4] = {{x, y - 1, W, y + 2}, {x, y + h - 1, W, y + h + 2}, {x, y - 1, x + 2, y + h + 2},
                          {W - 2, y - 1, W, y + h + 2}};
    for (const RECT& bar : bars) ::FillRect(dc, &bar, white);
  }

  // The current-child images go over the icons. A second Direct2D pass over the buffer would replace
  // what GDI drew (the shared render target ignores alpha and does not read the DC back), so the three
  // images are drawn once into a strip of their own on black and copied with black as the clear colour.
  const int th = text_height;
  // Rebuilt only when the text height changes. The three cells must stay consecutive, because the
  // copy below finds its image by the distance from current_cell.
  if (marker_size != th) {
    marker_dc.resize(3 * th, th);
    RECT strip_rc = {0, 0, 3 * th, th};
    rt->BindDC(marker_dc.dc.get(), &strip_rc);
    rt->BeginDraw();
    rt->SetTransform(D2D1::Matrix3x2F::Identity());
    rt->Clear(D2D1::ColorF(0, 0, 0, 1));
    for (int i = 0; i < 3; ++i) draw_strip_image(rt, current_cell + i, i * th, 0);
    end_draw(rt);
    marker_size = th;
  }
  // The hook may be unset, which counts as no process.
  const bool has_process = playlist_seams_t::inst().has_process && playlist_seams_t::inst().has_process(wid);
  for (int s = 0; s < disp_size(); ++s) {
    pl_item_t* node = disp_rows[static_cast<size_t>(s)];
    if (node->is_placeholder || !slot_in_area(s) || !is_current_child(node)) continue;
    // Current children on the playing chain show the playing or stopped image, others the plain
    // one. For stopped_cell the source offset is 2 * th.
    const int cell = playing && is_bold(node) ? (has_process ? playing_cell : stopped_cell) : current_cell;
    ::TransparentBlt(dc, x0_of(node) + icon_dx, s * h + icon_dy, th, th, marker_dc.dc.get(), (cell - current_cell) * th,
                     0, th, th, RGB(0, 0, 0));
  }
}

}  // namespace g_t
