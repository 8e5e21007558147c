// The file-list view's display-name loader: renders name and folder texts into bitmaps off the UI
// thread with its own text manager, for the items of the thumbnail range from the shown part on. The
// body runs on the loader's own thread.
#include <algorithm>
#include <climits>

#include "panes/filelist/pane/filelist_column_window.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "panes/filelist/pane/filelist_window.h"

namespace g_t {

namespace {

constexpr int name_batch = 32;
constexpr UINT icon_label_format = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS;
constexpr UINT name_format = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT folder_format = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS;

// One text to render and what came of it.
struct text_t {
  bool wanted = false;  // the item has none yet
  std::wstring text;
  int width = 0;  // the measured width cached in the item (0: not measured)
  mmf_resource_t bitmap;
  bool cut = false;
  int w = 0, h = 0;
};

struct name_entry_t {
  filelist_view_t::item_t* item;
  int index;
  int lines;
  text_t name, folder;
  path_t path;
};

// Gives `t`'s bitmap to the item's fields when it still has none, else lets it go.
void store_text(text_t& t, mmf_resource_t& tex, uint8_t& cut, int32_t& w, int32_t& h) {
  if (!t.bitmap.entry) return;
  if (tex.entry) {
    t.bitmap.release();
    return;
  }
  tex = t.bitmap;
  t.bitmap = mmf_resource_t();
  cut = t.cut ? 1 : 0;
  w = t.w;
  h = t.h;
}

}  // namespace

filelist_view_t::load_disp_name_thread_t::load_disp_name_thread_t(filelist_view_t* view)
    : loader_t(view, disp_name_worker, true, true) {
  start();
}

// The members go after this body, so the text manager outlives the thread that renders with it.
filelist_view_t::load_disp_name_thread_t::~load_disp_name_thread_t() { wait(); }

bool filelist_view_t::load_disp_name_thread_t::batch() {
  std::vector<name_entry_t> batch;
  int size, line, folder_box = 0;
  mode_t shown_mode;
  HFONT font;
  {
    lock_t hold(lock);
    size = view->thumb_size;
    line = view->line_height;
    shown_mode = view->mode;
    font = view->font.get() ? view->font.get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (shown_mode == report_mode && view->flw && view->flw->column_window) {
      RECT folder_column = {};
      view->flw->column_window->get_rect(2, &folder_column);
      folder_box = folder_column.right - folder_column.left - 2 * view->text_pad;
    }
    walk(view->disp_name_scan, false, INT_MAX, view->thumb_range, true, [&](item_t* item, int i) {
      name_entry_t e{item, i, item->name_lines, {}, {}};
      if (shown_mode == icon_mode) {
        if (item->name_lines == 0) return true;
        e.name.wanted = !item->name_tex.entry;
      } else {
        e.name.wanted = !item->name_tex.entry;
        e.folder.wanted = shown_mode == report_mode && !item->folder_tex.entry;
        if (!e.name.wanted && !e.folder.wanted) return true;
      }
      e.path = item->path;
      e.name.text = item->path.disp_name.c_str();
      e.name.width = item->name_width;
      if (e.folder.wanted) {
        e.folder.text = folder_cell_text(item->path);
        e.folder.width = item->folder_width;
      }
      item->add_use();
      batch.push_back(std::move(e));
      return static_cast<int>(batch.size()) < name_batch;
    });
    if (batch.empty()) return false;
    set_seq();
  }

  for (name_entry_t& e : batch) {
    if (suspended) break;
    {
      lock_t hold(lock);
      report(e.index);
    }
    on_load("name", e.path, shown_mode);
    text_t& name = e.name;
    if (name.wanted && shown_mode == icon_mode) {
      name.w = size;
      name.h = line * e.lines;
      name.bitmap = texts.create_mmf_resource_t(name.text.c_str(), font, name.w, name.h, icon_label_format, &name.cut);
    } else if (name.wanted) {
      if (name.width < 1) name.width = view->calc_text_width(name.text.c_str());
      name.w = name.width;
      name.h = line;
      name.bitmap = texts.create_mmf_resource_t(name.text.c_str(), font, name.w, name.h, name_format, &name.cut);
    }
    text_t& folder = e.folder;
    if (folder.wanted) {
      if (folder.width < 1) folder.width = view->calc_text_width(folder.text.c_str());
      if (folder_box > 0) {
        folder.w = folder_box;
        folder.h = line;
        folder.bitmap =
            texts.create_mmf_resource_t(folder.text.c_str(), font, folder.w, folder.h, folder_format, &folder.cut);
      }
    }
  }

  {
    lock_t hold(lock);
    const bool same = !suspended && size == view->thumb_size && shown_mode == view->mode && line == view->line_height;
    for (name_entry_t& e : batch) {
      item_t* item = e.item;
      if (same) {
        if (e.name.width > 0 && item->name_width < 1) item->name_width = e.name.width;
        if (e.folder.width > 0 && item->folder_width < 1) item->folder_width = e.folder.width;
        store_text(e.name, item->name_tex, item->name_cut, item->name_tex_w, item->name_tex_h);
        if (shown_mode == report_mode)
          store_text(e.folder, item->folder_tex, item->folder_cut, item->folder_tex_w, item->folder_tex_h);
      }
      e.name.bitmap.release();
      e.folder.bitmap.release();
    }
  }
  for (name_entry_t& e : batch) e.item->release();
  return true;
}

}  // namespace g_t
