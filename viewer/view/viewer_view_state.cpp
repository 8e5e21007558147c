// The image viewer's view: emptying it, resuming and stopping its loaders, its DPI and the idle picture.
// UI thread.
#include "viewer/view/viewer_view.h"

#include "core/base/cs.h"
#include "core/clients/sandbox.h"
#include "core/threads/work_mgr.h"
#include "filesys/playlist/pl_item_t.h"
#include "resources/resource_ids.h"
#include "ui/device/bitmap.h"
#include "ui/device/device_loss.h"
#include "ui/widgets/glow/tooltips.h"
#include "viewer/open/load_image_thread.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/wait_window.h"

namespace g_t {

// Empties the view, stops and restarts its picture loaders, and works out the sizes that follow
// from the client area and the DPI. The loaders run on their own threads and meet the view under
// its lock, so reset() and the worker methods change the page list and loader flags while holding
// it. Suspending flags the loaders and advances the work sequence. Resuming refreshes each
// loader's sequence, clears its flag, then lets set_page restart the loading around the current
// page.
void viewer_view_t::reset() {
  lock_t l(lock);
  folder = path_t();
  // The list owns one reference per page. An item that another holder still references lives on
  // until that holder releases it.
  for (item_t* item : items) item->release();
  items.clear();
  spread_srv[0].reset();
  spread_srv[1].reset();
  page = pending_turns = 0;
  search_centre = search_step = size_search_centre = size_search_step = 0;
  offset_x = offset_y = 0;
  dragging = false;
  drag_x = drag_y = drag_offset_x = drag_offset_y = 0;
  hit_zone = -1;
  mouse_flags[0] = mouse_flags[1] = false;
  last_mouse_x = last_mouse_y = 0;
  opened = path_t();
  for (pl_item_t* node : temp_items) node->release();
  temp_items.clear();
  folder_steps[0] = folder_steps[1] = true;
  folder_steps[2] = folder_steps[3] = false;
  second_page = offset_initialised = backwards = false;
  target_x = target_y = 0;
  step_start = 0;
  // The client rectangle is read again rather than left at its first 16 x 16, so the idle picture
  // fills the view as it is.
  RECT client = {0, 0, 16, 16};
  ::GetClientRect(handle.get(), &client);
  client_left = client_top = 0;
  // A client area of zero size counts as 16, so the sizes stored here are above zero.
  client_width = client.right > 0 ? client.right : 16;
  client_height = client.bottom > 0 ? client.bottom : 16;
  // on_update_playlist compares these with playlist change counts. They belonged to the folder and
  // opened paths cleared above.
  pl_stamps[0] = pl_stamps[1] = 0;
  own_drag = false;
  undivided_count = 0;
  click_flags[0] = click_flags[1] = false;
  click_times[0] = click_times[1] = 0;
  button_gesture[0] = button_gesture[1] = 0;
  hit_rects[0] = hit_rects[1] = RECT{};
  animating = false;
  timer->kill_timer();
  cursor_shown = true;
  for (int& g : trackbar_gesture) g = 0;
  // Comes after the client size is stored, because the picture is placed by it.
  draw_idle_picture();
}

// Fits by height first, then by width if that is too wide. For a 400 x 200 bitmap in 800 x 600, w
// is 1200, so w becomes 800 and h 400, giving left 0 and top 100. bitmap_h must not be 0.
D2D1_RECT_F viewer_view_t::idle_picture_rect(unsigned client_w, unsigned client_h, unsigned bitmap_w,
                                             unsigned bitmap_h) {
  unsigned h = client_h, w = client_h * bitmap_w / bitmap_h;
  if (w > client_w) {
    w = client_w;
    h = bitmap_h * client_w / bitmap_w;
  }
  // While the products above fit 32 bits, neither w nor h exceeds the client area, so these
  // unsigned subtractions do not wrap.
  float left = (client_w - w) * 0.5f, top = (client_h - h) * 0.5f;
  return D2D1::RectF(left, top, left + w, top + h);
}

void viewer_view_t::draw_idle_picture() {
  if (!has_targets()) return;  // a lost device is being replaced: drawn again after
  com_ptr_t<ID2D1Bitmap> bitmap;
  load_bitmap(d2d_render_target.get(), IDR_VIEWER_IDLE, bitmap.put(), nullptr);
  d2d_render_target->BeginDraw();
  // A render target keeps its transform between drawings, so an earlier one would shift or scale
  // the picture.
  d2d_render_target->SetTransform(D2D1::Matrix3x2F::Identity());
  d2d_render_target->Clear(D2D1::ColorF(0, 0, 0, 1));
  if (bitmap) {
    D2D1_SIZE_U size = bitmap->GetPixelSize();
    d2d_render_target->DrawBitmap(bitmap.get(), idle_picture_rect(client_width, client_height, size.width, size.height),
                                  1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  }
  end_draw(d2d_render_target.get());
}

void viewer_view_t::active() { resume_worker_thread(); }

void viewer_view_t::resume_worker_thread() {
  {
    lock_t l(lock);
    for (load_image_thread_t* loader : load_image_threads) {
      loader->update_seq();
      loader->suspended = false;
    }
  }
  // Runs after the block has released the lock. On an emptied view the page is out of range, so
  // this only repaints.
  set_page(page, backwards, false);
}

void viewer_view_t::unactive() {
  wait_window->unwait();
  suspend_worker_thread();
}

// The flags, the new sequence and the ending of this view's decoding processes belong together
// under one lock, so a loader taking it sees all of them or none.
void viewer_view_t::suspend_worker_thread() {
  lock_t l(lock);
  for (load_image_thread_t* loader : load_image_threads) loader->suspended = true;
  work_mgr_t::inst().inc_seq(work_id);
  pool()->terminate_processes(work_id, false);
}

void viewer_view_t::reinit() {
  lock_t l(lock);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  client_left = client.left;
  client_top = client.top;
  client_width = client.right - client.left;
  client_height = client.bottom - client.top;
  update_status_bar();
}

// Sizes are given for 96 DPI and scaled in integers: 144 DPI gives an overlay metric of 150 x 45,
// a font size of 108 and an edge mark of 72.
void viewer_view_t::change_dpi(int new_dpi) {
  dpi = new_dpi;
  wait_window->dpi = new_dpi;
  wait_window->width_metric = new_dpi * 100 / 96;
  wait_window->height_metric = new_dpi * 30 / 96;
  wait_window->font.set(new_dpi * 72 / 96);
  HDC dc = ::GetDC(wait_window->handle.get());
  // The font has to be in the DC for its height to be measured, and the old one goes back before
  // the DC is released.
  HGDIOBJ old = ::SelectObject(dc, wait_window->font.get());
  TEXTMETRICW tm = {};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(wait_window->handle.get(), dc);
  wait_window->font_height = tm.tmHeight;
  ::InvalidateRect(wait_window->handle.get(), nullptr, TRUE);
  edge_mark_size = new_dpi * 48 / 96;
  tooltips->change_dpi(new_dpi);
  ::InvalidateRect(handle.get(), nullptr, TRUE);
}

}  // namespace g_t
