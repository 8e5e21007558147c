// Icon mode: a grid of cells whose rows grow smoothly toward the height of their tallest picture, drawn in
// four passes (highlights, pictures, names, GDI marks). Keeps the vertical bar's range in step with the
// rows that really fit. UI thread.
#include <algorithm>
#include <cmath>

#include "core/base/cs.h"
#include "panes/filelist/paint/filelist_paint.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/filelist/paint/quad_batch.h"
#include "panes/filelist/paint/text_texture.h"
#include "ui/device/device_loss.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/ui_clock.h"

namespace g_t {

namespace {

constexpr UINT icon_label_format = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS;
constexpr int max_name_lines = 4;

// A row's picture height moves 10 % of the way per elapsed millisecond (at least one step per paint)
// and snaps once within a pixel.
void advance_row(filelist_view_t::icon_mode_height_t& row, DWORD elapsed) {
  const DWORD steps = std::max<DWORD>(1, elapsed);
  for (DWORD k = 0; k < steps; ++k) {
    row.current += (row.target - row.current) * 0.1f;
    if (std::fabs(row.target - row.current) <= 1.0f) {
      row.current = static_cast<float>(row.target);
      return;
    }
  }
}

// Sends the pane its own size again so that it lays out its parts around a bar shown or hidden.
void relayout_pane(filelist_window_t* pane) {
  if (!pane) return;
  RECT rc;
  ::GetClientRect(pane->hwnd(), &rc);
  ::SendMessageW(pane->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
}

}  // namespace

int filelist_view_t::calc_disp_name_height(item_t* item) {
  // One memory DC for the process: measuring needs no window.
  static HDC measure_dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(measure_dc, font.get());
  RECT box = {0, 0, thumb_size, 0};
  ::DrawTextW(measure_dc, item->path.disp_name.c_str(), -1, &box, DT_CALCRECT | icon_label_format);
  ::SelectObject(measure_dc, old);
  // Even an empty name keeps one line, so that the count reads as measured.
  return std::clamp(static_cast<int>(box.bottom) / std::max(1, line_height), 1, max_name_lines);
}

IImageList* filelist_view_t::get_img_list() const {
  return filesys_t::get_img_list(mode == icon_mode ? thumb_size : line_height);
}

void filelist_view_t::on_paint_icon_mode(RECT r) {
  const int S = thumb_size, M = margin, P = spacing, L = line_height;
  const int W = get_item_width(), C = get_w_count();
  const int n = static_cast<int>(items.size());
  scrollbar_t* bar = v_bar();
  const int F = bar ? bar->pos : 0;

  // 1. Whole cells: the sides move out to the column edges they fall in.
  for (int c = 0; c < C; ++c) {
    const int x = get_icon_xoff(c);
    if (x <= r.left && r.left < x + W) {
      r.left = x;
      break;
    }
  }
  for (int c = 0; c < C; ++c) {
    const int x = get_icon_xoff(c);
    if (x < r.right && r.right <= x + W) {
      r.right = x + W;
      break;
    }
  }

  // 2. Row layout from the first shown row.
  const int rows = (n + C - 1) / C;
  if (static_cast<int>(icon_heights.size()) != rows) icon_heights.resize(rows);
  const DWORD now = ui_now();
  if (!repaint_timer_on) layout_time = now;
  for (icon_mode_height_t& row : icon_heights) row.seen = 0;
  const int portrait_limit = std::max(1, client_height - 2 * (M + 2 * (P + L)));
  bool changed = false, animating = false;
  int last_row = F - 1;  // the last row laid out
  int y = 0;
  for (int row = F; row < rows; ++row) {
    icon_mode_height_t& rec = icon_heights[row];
    const int first = row * C, end = std::min(n, first + C);
    if (S < 64) {
      rec.target = S;
      rec.current = static_cast<float>(S);
    } else {
      int target = 0;
      for (int i = first; i < end; ++i) {
        const item_t* it = items[i];
        int h = S;
        if (it->thumb_is_new && it->thumb_w > 0) h = static_cast<int>(static_cast<int64_t>(S) * it->thumb_h / it->thumb_w);
        if (thumb_count != -1) h = std::min(h, portrait_limit);
        target = std::max(target, std::min(h, 2 * S));
      }
      if (target != rec.target) changed = true;
      rec.target = target;
      if (!rec.stable) rec.current = static_cast<float>(target);
      advance_row(rec, now - layout_time);
      if (rec.target != static_cast<int>(rec.current)) {
        animating = true;
        r = {0, 0, list_item_width, client_height};
        if (!repaint_timer_on) {
          ::SetTimer(handle.get(), repaint_timer_id, repaint_interval, nullptr);
          repaint_timer_on = 1;
        }
      }
    }
    int lines = 0;
    for (int i = first; i < end; ++i) {
      if (items[i]->name_lines == 0) items[i]->name_lines = calc_disp_name_height(items[i]);
      lines = std::max(lines, items[i]->name_lines);
    }
    rec.lines = lines;
    const int bottom = y + icon_row_height(rec, true);
    if (y <= r.top && r.top < bottom) r.top = y;
    if (y <= r.bottom && r.bottom < bottom) r.bottom = bottom;
    rec.seen = 1;
    last_row = row;
    if (bottom > client_height) {
      // Rows run past the view: one more scroll position is needed when none is left.
      if (bar && F + 1 == bar->size) {
        bar->set_size(bar->size + 1);
        if (!bar->visible) {
          bar->show(true);
          relayout_pane(flw);
        }
      }
      break;
    }
    if (row == rows - 1 && bar) {
      // Everything from F on fits.
      if (bar->size > F + 1) bar->set_size(F + 1);
      if (F == 0 && bar->visible) {
        bool keep = false;
        if (thumb_count != -1) {
          // Without the bar the view widens and the pictures grow: the rows must still fit then.
          const int wider_s = std::max(32, std::min(pane_width() / thumb_count - 2 * (M + P), portrait_limit));
          int64_t sum = 0;
          for (const icon_mode_height_t& h : calc_icon_mode_heights(wider_s, false)) sum += icon_row_height(h, false);
          keep = sum > client_height;
        }
        if (!keep) {
          bar->show(false);
          relayout_pane(flw);
        }
      }
    }
    y = bottom;
  }
  if (!animating && repaint_timer_on) {
    ::KillTimer(handle.get(), repaint_timer_id);
    repaint_timer_on = 0;
  }
  layout_time = now;
  for (icon_mode_height_t& row : icon_heights) row.stable = row.seen;
  if (changed) update_scroll_pos();

  // 3. The cells that meet r, row by row.
  struct cell_t {
    item_t* item;
    int index, x, y, row_height, picture_height, row_lines;
  };
  std::vector<cell_t> cells;
  y = 0;
  for (int row = F; row <= last_row; ++row) {
    const icon_mode_height_t& rec = icon_heights[row];
    const int height = icon_row_height(rec, true);
    for (int c = 0; c < C && row * C + c < n; ++c) {
      const int x = get_icon_xoff(c);
      if (x < r.right && r.left < x + W && y < r.bottom && r.top < y + height)
        cells.push_back({items[row * C + c], row * C + c, x, y, height, static_cast<int>(rec.current), rec.lines});
    }
    y += height;
  }

  // 4. Highlights.
  ID2D1RenderTarget* rt = d2d_render_target.get();
  begin_highlight_pass(rt, r);
  {
    paint_brushes_t brushes(rt);
    for (const cell_t& cell : cells) {
      const int k = cell.index;
      const RECT box = {cell.x + M, cell.y + M, cell.x + W - M,
                        cell.y + cell.row_height - M - (cell.row_lines - cell.item->name_lines) * L};
      brushes.fill_states(rt, box, k == focus_index, k == hover_index, cell.item->selected, k == drop_index);
    }
  }
  end_draw(rt);

  // 5. Pictures.
  bind_quad_pipeline(this, false);
  float quad[quad_batch_t::floats_per_quad];
  const int wanted = std::max(S, 256);
  {
    quad_batch_t batch(this);
    for (const cell_t& cell : cells) {
      item_t* it = cell.item;
      const int Ht = cell.picture_height;
      if (S >= 64 && it->thumb.entry) update_thumb_srv(this, it, wanted);
      if (S >= 64 && it->thumb_srv && it->thumb_srv_w > 0 && it->thumb_srv_h > 0) {
        int w = S, h = static_cast<int>(static_cast<int64_t>(S) * it->thumb_srv_h / it->thumb_srv_w);
        if (h >= Ht) {
          h = Ht;
          w = static_cast<int>(static_cast<int64_t>(Ht) * it->thumb_srv_w / it->thumb_srv_h);
        }
        const int left = cell.x + M + P + (S - w) / 2, top = cell.y + M + P + (Ht - h) / 2;
        batch.make_quad(quad, {left, top, left + w, top + h}, list_item_width, client_height, false);
        batch.add(quad, it->thumb_srv.get());
      } else if (ID3D11ShaderResourceView* srv = icon_srv_of(this, it)) {
        const int left = cell.x + M + P, top = cell.y + M + P + (Ht - S) / 2;
        batch.make_quad(quad, {left, top, left + S, top + S}, list_item_width, client_height, false);
        batch.add(quad, srv);
      }
    }
  }

  // 6. Names.
  bind_quad_pipeline(this, true);
  {
    quad_batch_t batch(this);
    for (const cell_t& cell : cells) {
      item_t* it = cell.item;
      lock_t hold(lock);
      const int height = L * it->name_lines;
      if (height < 1) continue;
      if (!it->name_tex.entry) {
        bool cut = false;
        it->name_tex = text_texture_mgr_t::inst()->create_mmf_resource_t(it->path.disp_name.c_str(), font.get(), S,
                                                                         height, icon_label_format, &cut);
        it->name_cut = cut;
        it->name_tex_w = S;
        it->name_tex_h = height;
        it->name_srv.reset();
      }
      if (!it->name_srv) it->name_srv = make_text_srv(&it->name_tex, it->name_tex_w, it->name_tex_h);
      it->name_clipped = it->name_cut;
      if (!it->name_srv) continue;
      const int left = cell.x + M + P, top = cell.y + M + 3 * P + cell.picture_height;
      batch.make_quad(quad, {left, top, left + S, top + height}, list_item_width, client_height, true);
      batch.add(quad, it->name_srv.get());
    }
  }

  // 7. Image-list icons, badges, overlays, shortcut arrows and the rubber band. The back buffer's device
  // context is taken only when one of them is drawn: under software rendering taking it waits for the
  // passes above and copies the whole buffer out and back, which a screen of pictures alone does not need.
  const auto icon_index_of = [](const item_t* it) {
    return it->icon_index > 0 ? it->icon_index : it->fast_icon_index;
  };
  const auto has_picture = [S](const item_t* it) { return S >= 64 && it->thumb_srv; };
  const auto plain_icon = [&](const item_t* it) {
    return !has_picture(it) && !(it->icon && it->icon->srv) && icon_index_of(it) > 0;
  };
  const auto folder_badge = [&](item_t* it) {
    return has_picture(it) && it->path.container_len != 0 && icon_index_of(it) > 1 && it->path.is_folder();
  };
  const auto marked = [](const item_t* it) { return it->overlay > 0 || (it->path.attributes & SFGAO_LINK); };
  const bool gdi_drawn = selecting || std::any_of(cells.begin(), cells.end(), [&](const cell_t& cell) {
                           return plain_icon(cell.item) || folder_badge(cell.item) || marked(cell.item);
                         });
  if (!gdi_drawn) return;
  gdi_pass_t gdi(this);
  if (!gdi.dc) return;
  IImageList* list = get_img_list();
  for (const cell_t& cell : cells) {
    item_t* it = cell.item;
    const int Ht = cell.picture_height, x = cell.x + M + P, top = cell.y + M + P;
    const int index = icon_index_of(it);
    if (plain_icon(it)) gdi.draw_image(list, index - 1, x, top + (Ht - S) / 2, S);
    if (folder_badge(it)) gdi.draw_image(filesys_t::get_img_list(L), index - 1, x, top, std::max(S / 6, L));
    if (marked(it)) gdi.draw_marks(list, it, x, top + Ht - S, top, S);
  }
  gdi.draw_band(this);
}

}  // namespace g_t
