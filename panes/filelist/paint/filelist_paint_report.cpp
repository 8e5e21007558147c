// Report mode: one row per item, the icon and name in the name column and the details in the header's
// other columns, drawn in the four passes of the icon mode. UI thread.
#include <algorithm>

#include "core/base/cs.h"
#include "panes/filelist/view/file_format.h"
#include "panes/filelist/paint/filelist_paint.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/filelist/paint/quad_batch.h"
#include "panes/filelist/paint/text_texture.h"
#include "ui/device/device_loss.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

namespace {

// DT_VCENTER takes effect only together with DT_SINGLELINE, and DT_NOPREFIX keeps an "&" in a text
// from becoming an underline.
constexpr UINT line_format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
// The values index the header's rectangles and items, so their order has to match the header's own
// column numbering.
enum column_t { name_column = 0, type_column, folder_column, created_column, written_column, size_column };

// One detail cell: measured once, cut with "..." and left-aligned when it does not fit.
void draw_detail(HDC dc, const wchar_t* text, const RECT& column, int top, int Q, int L, int E, bool right_aligned,
                 int32_t& width, uint8_t& clipped) {
  const int x = column.left + Q;
  int room = column.right - 2 * Q - column.left;
  // Zero stands for not yet measured. The width is the item's own field and outlives the paint, so
  // a changed text is measured again only after the field is set back to 0.
  if (width == 0) {
    RECT box = {0, 0, 0, L};
    ::DrawTextW(dc, text, -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    width = box.right;
  }
  UINT align = right_aligned ? DT_RIGHT : DT_LEFT;
  // With a room of 108, dots of 12 and a text of 130, the text keeps 96 pixels and the dots take
  // the 12 after them.
  if (width > room) {
    room -= E;
    RECT dots = {x + room, top, x + room + E, top + L};
    ::DrawTextW(dc, L"...", 3, &dots, line_format);
    // Right alignment would cut off the start of a text that is too long; aligned left, it loses
    // its end, where the dots stand.
    align = DT_LEFT;
    clipped = 1;
  } else {
    clipped = 0;
  }
  // A column no wider than the dots shows them alone.
  if (room <= 0) return;
  RECT box = {x, top, x + room, top + L};
  ::DrawTextW(dc, text, -1, &box, line_format | align);
}

}  // namespace

void filelist_view_t::on_paint_report_mode(RECT r) {
  const int P = spacing, Q = text_pad, L = line_height, H = get_item_height();
  const int n = static_cast<int>(items.size());
  filelist_column_window_t* header = flw ? flw->column_window.get() : nullptr;

  // 1. Columns and the rows that meet r.
  RECT col[filelist_column_window_t::column_count] = {};
  bool shown[filelist_column_window_t::column_count] = {};
  for (int c = 0; c < filelist_column_window_t::column_count; ++c) {
    if (header) {
      header->get_rect(c, &col[c]);
      // The name column counts as shown whatever the header says, because the icon and name below
      // are drawn without asking.
      shown[c] = c == name_column || header->items[c].shown;
    } else {
      col[c] = {0, 0, c == name_column ? list_item_width : 0, client_height};
      shown[c] = c == name_column;
    }
  }
  // With rows of 20 pixels, 47 to 95 becomes 40 to 100. A bottom already on a row edge, such as
  // 100, still moves on to 120.
  r.top = r.top / H * H;
  r.bottom = (r.bottom / H + 1) * H;
  r.right = list_item_width;
  const int F = v_bar() ? v_bar()->pos : 0;
  // The extra row covers the one cut by the bottom edge: with F = 5, a height of 210 and rows of
  // 20, rows 5 to 15 are laid out.
  const int last = std::min(F + 1 + client_height / H, n);
  struct row_t {
    item_t* item;
    int index, y;
  };
  std::vector<row_t> rows;
  for (int i = F; i < last; ++i) {
    const int y = (i - F) * H;
    if (y < r.bottom && r.top < y + H) rows.push_back({items[i], i, y});
  }

  // 2. Widths measured once.
  const int E = ellipsis_width(this);
  // Has to come before the highlights, since the drop target's width is computed from name_width.
  // Values below 1 count as unmeasured.
  for (int i = F; i < last; ++i)
    if (items[i]->name_width < 1) items[i]->name_width = calc_text_width(items[i]->path.disp_name.c_str());

  // 3. Highlights.
  ID2D1RenderTarget* rt = d2d_render_target.get();
  begin_highlight_pass(rt, r);
  {
    paint_brushes_t brushes(rt);
    static const struct {
      hit_t hit;
      column_t column;
    } detail_hits[] = {{hit_type, type_column},
                       {hit_folder, folder_column},
                       {hit_created, created_column},
                       {hit_written, written_column},
                       {hit_size, size_column}};
    for (const row_t& row : rows) {
      const RECT whole = {0, row.y, list_item_width, row.y + H};
      // The whole row lights up only while the pointer is on the name; over a detail, just that
      // cell does, further down.
      const bool hovered = row.index == hover_index && hover_hit == hit_name;
      brushes.fill_states(rt, whole, row.index == focus_index, hovered, row.item->selected, false);
      if (row.index == drop_index) {
        // The drop highlight ends behind the name: with P = 4, L = 16 and a name of 90 it is 118
        // wide, or the column's width if that is less.
        const int w = std::min<int>(col[name_column].right - col[name_column].left, 3 * P + L + row.item->name_width);
        brushes.fill_states(rt, {0, row.y, w, row.y + H}, false, false, false, true);
      }
      if (!selecting && !drop_over && row.index == hover_index) {
        for (const auto& d : detail_hits) {
          if (d.hit != hover_hit) continue;
          const RECT cell = {col[d.column].left, row.y, col[d.column].right, row.y + H};
          brushes.fill_states(rt, cell, false, true, false, false);
        }
      }
    }
  }
  // Direct2D may queue its fills until drawing ends, so this has to precede the quads that go on
  // top of them.
  end_draw(rt);

  // 4. Icons.
  bind_quad_pipeline(this, false);
  float quad[quad_batch_t::floats_per_quad];
  {
    // The batch's destructor draws the remaining quads at the closing brace, before the pipeline
    // is switched over to text.
    quad_batch_t batch(this);
    for (const row_t& row : rows) {
      if (ID3D11ShaderResourceView* srv = icon_srv_of(this, row.item)) {
        const int left = col[name_column].left + P, top = row.y + P;
        batch.make_quad(quad, {left, top, left + L, top + L}, list_item_width, client_height, false);
        batch.add(quad, srv);
      }
    }
  }

  // 5. Names and parent folders.
  bind_quad_pipeline(this, true);
  {
    quad_batch_t batch(this);
    for (const row_t& row : rows) {
      item_t* it = row.item;
      // Needed by add_single_line_name and for reading the folder's region. It is taken anew for
      // each row.
      lock_t hold(lock);
      const int x = col[name_column].left + 2 * P + L, top = row.y + P;
      // The room ends exactly at the column's right edge: for a column from 0 to 200 with P = 4
      // and L = 16, x is 24 and room 176.
      const int room = col[name_column].right - 2 * P - L - col[name_column].left;
      add_single_line_name(this, batch, it, x, top, room, E);
      // The folder text is not rendered here; until its region exists, the cell stays empty.
      if (shown[folder_column] && it->folder_tex.entry) {
        if (!it->folder_srv) it->folder_srv = make_text_srv(&it->folder_tex, it->folder_tex_w, it->folder_tex_h);
        it->folder_clipped = it->folder_cut;
        if (it->folder_srv) {
          const RECT cell = {col[folder_column].left + Q, top, col[folder_column].right - Q, top + L};
          batch.make_quad(quad, cell, list_item_width, client_height, true);
          batch.add(quad, it->folder_srv.get());
        }
      }
    }
  }

  // 6. Image-list icons, marks, details and the name's "...".
  gdi_pass_t gdi(this);
  if (!gdi.dc) return;
  IImageList* list = get_img_list();
  for (const row_t& row : rows) {
    item_t* it = row.item;
    const int x = col[name_column].left + P, top = row.y + P;
    // Both indices count from 1, with 0 for none, hence the index - 1 passed on. The fast index
    // serves until icon_index is set.
    const int index = it->icon_index > 0 ? it->icon_index : it->fast_icon_index;
    if (!(it->icon && it->icon->srv) && index > 0) gdi.draw_image(list, index - 1, x, top, L);
    gdi.draw_marks(list, it, x, top, top, L);
    const bool flagged = it->info_done || it->fast_info_done;
    // A creation time alone is enough for the dates and size, while the type also waits for one of
    // the two flags.
    if (it->created != 0 || flagged) {
      // One buffer serves three columns, so each text is drawn before the next is formatted.
      wchar_t text[100];
      auto time_of = [](uint64_t t) {
        FILETIME ft = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
        return ft;
      };
      if (shown[written_column]) {
        format_file_time(text, 100, time_of(it->written));
        draw_detail(gdi.dc, text, col[written_column], top, Q, L, E, true, it->written_width, it->written_clipped);
      }
      if (shown[type_column] && flagged)
        draw_detail(gdi.dc, it->type_name.c_str(), col[type_column], top, Q, L, E, false, it->type_width,
                    it->type_clipped);
      if (shown[size_column]) {
        format_file_size(text, 100, static_cast<int64_t>(it->size));
        draw_detail(gdi.dc, text, col[size_column], top, Q, L, E, true, it->size_width, it->size_clipped);
      }
      if (shown[created_column]) {
        format_file_time(text, 100, time_of(it->created));
        draw_detail(gdi.dc, text, col[created_column], top, Q, L, E, true, it->created_width, it->created_clipped);
      }
    }
    // Set by add_single_line_name in the names pass of this same paint.
    if (it->name_clipped) {
      const int right = col[name_column].right - P;
      gdi.draw_ellipsis({right - E, top, right, top + L});
    }
  }
  gdi.draw_band(this);
}

}  // namespace g_t
