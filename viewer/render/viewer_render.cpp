// The image viewer's view: one frame: the wait window while the spread is not ready, the start offset of
// a new page, the pages through their resampled copies, the loupe, the marks and the page-turn arrows.
// UI thread, under the view lock.
#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "ui/device/device_loss.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/present.h"
#include "viewer/render/resample_plan.h"
#include "viewer/view/spread_layout.h"
#include "viewer/render/viewer_dx11_res.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/wait_window.h"

namespace g_t {

namespace {

// The clip-space quad of a client rectangle in a view of w x h.
void screen_quad(float out[20], const RECT& r, int w, int h, float u0, float u1, float v_top, float v_bottom) {
  // Maps pixels to clip space and turns y over. In an 800 x 600 view the rectangle (200,
  // 150)-(600, 450) becomes x from -0.5 to 0.5 and y from 0.5 at the top to -0.5 at the bottom.
  viewer_view_t::dx11_res_t::fill_quad_at(out, 2.0f * r.left / w - 1, 1 - 2.0f * r.top / h, 2.0f * r.right / w - 1,
                                          1 - 2.0f * r.bottom / h, 1, u0, u1, v_top, v_bottom);
}

}  // namespace

void viewer_view_t::render() {
  lock_t l(lock);
  if (!has_targets()) return;  // a lost device is being replaced: the view repaints after
  const int n = static_cast<int>(items.size());
  // Without a valid page nothing is cleared or drawn before the present; the checks below may then
  // index items by page.
  if (page < 0 || page >= n) {
    present();
    return;
  }
  if (is_spread_waiting()) {
    wait_window->wait();
    present();
    return;
  }
  // The strip's label shows "wait: " while the overlay is up: take the overlay down before the strip reads it.
  const bool was_waiting = wait_window->shown;
  wait_window->unwait();
  if (was_waiting) vw->update_ui();

  // Kept from before the start offset is set, so that the block after the present still knows this
  // was the page's first placed frame.
  const bool was_positioned = offset_initialised;
  if (!offset_initialised) set_start_offset();

  ID3D11DeviceContext* dc = dx11_t::inst()->dc.get();
  const float black[4] = {0, 0, 0, 1};
  dc->ClearRenderTargetView(rtv.get(), black);
  // Two passes over the spread: the loupe has to lie over both pages, and it reads the picture
  // textures that draw_page makes in the first pass.
  layout_spread([this](item_t* item, int index, RECT* rect, int slot) { draw_page(item, index, rect, slot); });
  layout_spread([this](item_t* item, int index, RECT* rect, int slot) { draw_lupe(item, index, rect, slot); });
  draw_overlays();
  present();

  if (!was_positioned) {
    offset_initialised = true;
    // A page fitted to the window starts no animation.
    if (get_zoom() != zoom_fit) {
      // The first tick already moves the drawn offset most of the way to the start.
      step_start = clock() - 80;
      animating = true;
      timer->set_timer();
    }
  }
}

bool viewer_view_t::is_spread_waiting() {
  // render calls this while it holds the same lock, so the lock has to be one that its own thread
  // can take again.
  lock_t l(lock);
  const int n = static_cast<int>(items.size());
  if (page < 0 || page >= n) return true;
  // A page is waited for until its source has pixels or its load has failed. Counting a failure as
  // finished keeps one bad picture from holding the wait window up for good.
  auto waited_for = [this](int index) {
    const item_t* source = source_of(index);
    return !source->pixels.entry && !source->load_failed;
  };
  const int r = is_two_pages(0);
  // An answer of -1 from is_two_pages counts as waiting, whatever is loaded. The second page is
  // asked about only for a spread of two and only if it exists, so the last page does not wait for
  // a neighbour.
  return r == -1 || pending_turns != 0 || waited_for(page) || (r == 1 && page + 1 < n && waited_for(page + 1));
}

void (*viewer_view_t::before_present)(viewer_view_t* view) = nullptr;

void viewer_view_t::present() {
  if (!has_targets()) return;
  // The hook is null unless set, and runs for frames without a drawn page too.
  if (before_present) before_present(this);
  present_view(swap_chain.get(), handle.get());
}

void viewer_view_t::draw_page(item_t* item, int index, RECT* rect, int slot) {
  // Stored before the size test, so that an empty rectangle also replaces the one of the earlier
  // frame.
  page_rects[slot] = *rect;
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  // A page whose size has not arrived is laid out 0 x 0: nothing to draw yet.
  if (w <= 0 || h <= 0) return;
  ID3D11DeviceContext* dc = dx11_t::inst()->dc.get();
  item_t* source = source_of(index);
  const int pic_w = source->full_width, pic_h = std::abs(static_cast<int>(source->full_height));
  // True at the first draw, after device_lost has released the texture, and again at the next
  // frame when mapping or create_srv gave nothing.
  if (source->pixels.entry && !source->texture) {
    if (void* bits = source->pixels.map()) {
      source->texture = create_srv(dc, bits, pic_w, pic_h, &source->mip_levels);
      source->pixels.unmap();
    }
  }
  const bool rtl = vw->tool->is_right_to_left();
  const int page_w = item->header.biWidth, page_h = std::abs(static_cast<int>(item->header.biHeight));
  // The copy is kept from frame to frame and made only for an empty slot. Whatever changes the
  // page, its size or the reading direction must empty the slot first, as release_targets does for
  // a new view size, or the old copy is drawn stretched or wrong.
  if (source->texture && !spread_srv[slot]) {
    // With a 2000 x 1400 picture split into pages of 1000 x 1400 and read left to right, the first
    // half starts at (0, 0) and the second at (1000, 0). Reading right to left swaps the two.
    const POINT origin = page_source_origin(takes_right_part(item->second_half, rtl), pic_w, pic_h, page_w, page_h);
    spread_srv[slot].attach(update_resize_srv(w, h, source->texture, origin.x, origin.y, page_w, page_h, pic_w, pic_h,
                                              source->mip_levels));
  }
  if (!spread_srv[slot]) return;

  ID3D11RenderTargetView* targets[] = {rtv.get()};
  dc->OMSetRenderTargets(1, targets, nullptr);
  const D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(client_width), static_cast<float>(client_height), 0, 1};
  // Needed even though the view's size has not changed: update_resize_srv puts the render target
  // back but leaves its own viewport set.
  dc->RSSetViewports(1, &viewport);
  // The copy is top row first: the on-screen quad is not flipped.
  float quad[20];
  screen_quad(quad, *rect, client_width, client_height, 0, 1, 0, 1);
  // The first two constants are the step of one pixel in the copy's texture coordinates: a copy
  // 800 wide gives 0.00125.
  const float constants[4] = {1.0f / w, 1.0f / h, sharp_strength(vw->get_filter_sharp()), 0};
  draw_quad(quad, pixel_shader.get(), sampler.get(), spread_srv[slot].get(), constants);

  overlay_clearance_t clear;
  if (vw->mw->get_layout() == 3) {
    int left_panel = 0, right_panel = 0;
    vw->mw->get_edge_panel_widths(&left_panel, &right_panel);
    clear.full_screen = true;
    clear.top_min = vw->tool->calc_height(client_width) + vw->menubar->calc_height() + vw->address_window->get_height();
    // The panel widths are in 96 dpi units: a left panel of 200 at 144 dpi gives (200 + 16) * 144
    // / 96 = 324 pixels.
    clear.left_min = (left_panel + 16) * dpi / 96;
    clear.right_max = client_width - (right_panel - 16) * dpi / 96;
  }
  // Worked out before the return below, so the stored rectangle follows the page even when no mark
  // is drawn.
  mark_rects[slot] = mark_rect(*rect, slot, rtl, mark_size, clear);
  const bool bookmarked = is_bookmark(item);
  // A second half has no mark of its own. Other pages show one while the overlay is up, or at any
  // time when bookmarked.
  if (!bookmark_marks[0] || !bookmark_marks[1] || item->second_half || !(show_overlay || bookmarked)) return;
  const RECT& m = mark_rects[slot];
  const D2D1_RECT_F box = D2D1::RectF(static_cast<float>(m.left), static_cast<float>(m.top),
                                      static_cast<float>(m.right), static_cast<float>(m.bottom));
  d2d_render_target->BeginDraw();
  const int zone = slot == 0 ? hit_mark0 : hit_mark1;
  if (hot_hit == zone) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(handle.get(), &cursor);
    // The pressed look needs both the press to belong to this mark and the cursor to be over it
    // now; dragging off drops it.
    const bool pressed = pressed_hit == zone && hit_test(cursor.x, cursor.y) == zone;
    fill_rect(d2d_render_target.get(), &m, pressed, color_t::back);
  }
  d2d_render_target->DrawBitmap(bookmark_marks[bookmarked ? 0 : 1].get(), box, 1.0f,
                                D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  end_draw(d2d_render_target.get());
}

void viewer_view_t::draw_lupe(item_t* item, int index, RECT* rect, int) {
  if (!is_mouse_inside || !vw->tool->is_lupe()) return;
  item_t* source = source_of(index);
  if (!source->texture) return;
  // Starting values, replaced by the settings, which are copied out under their lock so that the
  // drawing runs without it.
  int zoom = 300, size = 300;
  config_params_t::inst()->with_lock([&](const config_params_t& c) {
    zoom = c.viewer_lupe_zoom;
    size = c.viewer_lupe_size;
  });
  RECT page = *rect;
  // The loupe samples the whole picture's texture, not the page's copy, so half a picture's
  // rectangle is first widened to the place the whole picture would take.
  if (item->divided || item->second_half) {
    page = widen_to_picture(page, takes_right_part(item->second_half, vw->tool->is_right_to_left()),
                            source->full_width, std::abs(static_cast<int>(source->full_height)),
                            item->header.biWidth);
  }
  // The setting is a percentage: 300 becomes a factor of 3.0.
  const lupe_quad_t q = lupe_quad(page, lupe_pos.x, lupe_pos.y, size, zoom / 100.0);
  // A zero first constant is taken to mean that there is no loupe to draw here.
  if (q.constants[0] == 0) return;
  float quad[20];
  screen_quad(quad, q.square, client_width, client_height, q.u0, q.u1, q.v_top, q.v_bottom);
  draw_quad(quad, pixel_shader.get(), sampler.get(), source->texture, q.constants);
}

void viewer_view_t::draw_overlays() {
  d2d_render_target->BeginDraw();
  const bool full_screen = vw->mw->get_layout() == 3;
  if (show_overlay) {
    for (int i = 0; i < 2; ++i) {
      ID2D1Bitmap* arrow = arrow_marks[i].get();
      if (!arrow) continue;
      const D2D1_SIZE_F size = arrow->GetSize();
      d2d_render_target->DrawBitmap(arrow, arrow_rect(i == 1, client_width, client_height, full_screen, size.width, size.height),
                                    1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
    }
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(handle.get(), &cursor);
  const hit_t hit = hit_test(cursor.x, cursor.y);
  // Outside the two turning zones there is no icon, and the cursor gets nothing drawn at it.
  ID2D1Bitmap* icon = hit == hit_left ? turn_marks[0].get() : hit == hit_right ? turn_marks[1].get() : nullptr;
  if (icon) {
    // Half the icon's side, centred on the cursor: 12 pixels at 96 dpi, 18 at 144.
    const float half = 12.0f * dpi / 96;
    d2d_render_target->DrawBitmap(icon, D2D1::RectF(cursor.x - half, cursor.y - half, cursor.x + half, cursor.y + half),
                                  1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  }
  end_draw(d2d_render_target.get());
}

}  // namespace g_t
