// List mode: entries of an icon and a name in columns filled top to bottom, scrolled by whole columns,
// drawn in the four passes of the icon mode. UI thread.
#include <algorithm>

#include "core/base/cs.h"
#include "panes/filelist/paint/filelist_paint.h"
#include "panes/filelist/paint/quad_batch.h"
#include "ui/device/device_loss.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

void filelist_view_t::on_paint_list_mode(RECT r) {
  const int P = spacing, L = line_height, G = column_gap, H = get_item_height();
  const int n = static_cast<int>(items.size());
  const int R = list_rows();
  const int F = h_bar() ? h_bar()->pos : 0;

  // 1. Whole entries; the shown columns from F.
  r.top = r.top / H * H;
  r.bottom = (r.bottom / H + 1) * H;
  r.right = list_item_width;
  const int columns = update_list_mode_columns(F);
  struct entry_t {
    item_t* item;
    int index, x, y, column_width;
  };
  std::vector<entry_t> entries;
  {
    lock_t hold(lock);
    int x = 0;
    const int end = std::min(F * R + R * columns, n);
    for (int i = F * R; i < end; ++i) {
      const int c = i / R;
      if (c >= static_cast<int>(list_columns.size())) break;
      const int width = list_column_width(c), y = (i % R) * H;
      if (x < r.right && x + width > 0 && y < r.bottom && r.top < y + H) entries.push_back({items[i], i, x, y, width});
      if (i % R == R - 1) x += width;
    }
  }

  // 2. "..." once per paint.
  const int E = ellipsis_width(this);

  // 3. Highlights over the icon and the name only.
  ID2D1RenderTarget* rt = d2d_render_target.get();
  begin_highlight_pass(rt, r);
  {
    paint_brushes_t brushes(rt);
    for (const entry_t& e : entries) {
      const int w = std::min(e.column_width - G, 3 * P + L + e.item->name_width);
      brushes.fill_states(rt, {e.x, e.y, e.x + w, e.y + H}, e.index == focus_index, e.index == hover_index,
                          e.item->selected, e.index == drop_index);
    }
  }
  end_draw(rt);

  // 4. Icons.
  bind_quad_pipeline(this, false);
  float quad[quad_batch_t::floats_per_quad];
  {
    quad_batch_t batch(this);
    for (const entry_t& e : entries) {
      if (ID3D11ShaderResourceView* srv = icon_srv_of(this, e.item)) {
        batch.make_quad(quad, {e.x + P, e.y + P, e.x + P + L, e.y + P + L}, list_item_width, client_height, false);
        batch.add(quad, srv);
      }
    }
  }

  // 5. Names, limited to the column and to the view's right edge.
  bind_quad_pipeline(this, true);
  {
    quad_batch_t batch(this);
    for (const entry_t& e : entries) {
      lock_t hold(lock);
      const int x = e.x + 2 * P + L;
      const int room = std::min(e.column_width - G - 3 * P - L, list_item_width - x);
      add_single_line_name(this, batch, e.item, x, e.y + P, room, E);
    }
  }

  // 6. Image-list icons, marks and "..." that stays inside the view but never covers the icon.
  gdi_pass_t gdi(this);
  if (!gdi.dc) return;
  IImageList* list = get_img_list();
  for (const entry_t& e : entries) {
    item_t* it = e.item;
    const int x = e.x + P, top = e.y + P;
    const int index = it->icon_index > 0 ? it->icon_index : it->fast_icon_index;
    if (!(it->icon && it->icon->srv) && index > 0) gdi.draw_image(list, index - 1, x, top, L);
    gdi.draw_marks(list, it, x, top, top, L);
    if (it->name_clipped) {
      const int left = std::max(std::min(e.x + e.column_width - G - P - E, list_item_width - E), e.x + L + 2 * P);
      gdi.draw_ellipsis({left, top, left + E, top + L});
    }
  }
  gdi.draw_band(this);
}

}  // namespace g_t
