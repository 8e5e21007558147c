// The test file-list pane and hand-made items. UI thread of the test.
#include "tests/panes/filelist_view_support.h"

#include <shlobj.h>

#include "core/settings/config_params.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/dx11.h"

namespace g_t::test {

// The caller holds the new item until it is listed; from then on the view holds it and lets go of
// it in its reset or its end. Use add_use first to keep an item beyond that.
item_t* make_item(const std::wstring& name, bool folder) {
  item_t* item = new item_t();
  item->path.disp_name.assign(name.c_str());
  item->path.path.assign((L"C:\\t\\" + name).c_str());
  item->path.attributes = folder ? SFGAO_FOLDER : 0;
  return item;
}

void give_thumb(item_t* item, int w, int h, uint32_t (*pixel)(int, int, int, int)) {
  item->thumb = make_thumb(w, h, [&](int x, int y) { return pixel(x, y, w, h); });
  // The loaded size is 256 whatever w and h are; those two give the picture's real shape, such as
  // 256 x 160.
  item->thumb_loaded_size = 256;
  item->thumb_is_new = 1;
  item->thumb_w = w;
  item->thumb_h = h;
}

uint32_t all_red(int, int, int, int) { return opaque_red; }
uint32_t blue_over_green(int, int y, int, int h) { return y < h / 2 ? opaque_blue : opaque_green; }
uint32_t gradient(int x, int y, int w, int h) {
  // Red grows to the right and green downwards over a constant blue. At w = 160 the last column
  // has 159 * 255 / 160 = 253 of red.
  return 0xFF000000u | (x * 255 / w) << 16 | (y * 255 / h) << 8 | 160;
}
uint32_t holed(int x, int y, int w, int h) {
  // The hole is a circle of about a third of the width in radius: at w = 256 the limit is 65536 /
  // 9 = 7281, so 85 points from the middle is inside and 86 is outside.
  const int dx = x - w / 2, dy = y - h / 2;
  return dx * dx + dy * dy < w * w / 9 ? 0x00000000u : 0xFFFFA020u;
}

std::vector<item_t*> fixture_items() {
  std::vector<item_t*> items;
  auto add = [&](const wchar_t* name, uint32_t attributes = 0) {
    item_t* it = make_item(name, (attributes & SFGAO_FOLDER) != 0);
    // make_item knows only the folder bit, so others, such as the shortcut's link bit, are added
    // here, before the icon lookup that receives the path.
    it->path.attributes |= attributes;
    it->fast_icon_index = filesys_t::inst()->load_icon_idx_fast(&it->path);
    // The count is taken before the item is added, so the first item gets the base time and each
    // later one is 600000000 units of 100 ns, one minute, newer.
    it->created = it->written = 133546001400000000ULL + items.size() * 600000000ULL;
    it->size = 1000 + items.size() * 123457;
    it->type_name.assign(attributes & SFGAO_FOLDER ? L"File folder" : L"File");
    it->info_done = 1;
    items.push_back(it);
    return it;
  };
  give_thumb(add(L"red.png"), 256, 256, all_red);
  give_thumb(add(L"landscape.jpg"), 256, 160, blue_over_green);
  give_thumb(add(L"portrait.jpg"), 160, 256, gradient);
  give_thumb(add(L"transparent.png"), 256, 256, holed);
  add(L"subfolder", SFGAO_FOLDER);
  add(L"notes.txt");
  add(L"shortcut.lnk", SFGAO_LINK);
  add(L"日本語の名前.txt");
  add(L"a name so long that it wraps over more than four lines of the cell and so ends with dots.txt");
  return items;
}

capture_t read_back(ID3D11Texture2D* back_buffer) {
  dx11_t* dx = dx11_t::inst();
  D3D11_TEXTURE2D_DESC desc;
  back_buffer->GetDesc(&desc);
  // The processor cannot map a back buffer directly, so a staging texture is made from its
  // description. Size and format stay as they are, because CopyResource needs them to match;
  // staging use allows no bind flags.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  com_ptr_t<ID3D11Texture2D> staging;
  capture_t shot;
  if (FAILED(dx->dev->CreateTexture2D(&desc, nullptr, staging.put()))) return shot;
  dx->dc->CopyResource(staging.get(), back_buffer);
  D3D11_MAPPED_SUBRESOURCE m;
  if (FAILED(dx->dc->Map(staging.get(), 0, D3D11_MAP_READ, 0, &m))) return shot;
  shot.width = desc.Width;
  shot.height = desc.Height;
  for (UINT y = 0; y < desc.Height; ++y) {
    // Mapped rows lie RowPitch bytes apart, which can be more than four bytes per pixel of width,
    // so the rows are copied one by one.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(m.pData) + y * m.RowPitch);
    shot.pixels.insert(shot.pixels.end(), row, row + desc.Width);  // B, G, R, A bytes: 0xAARRGGBB
  }
  dx->dc->Unmap(staging.get(), 0);
  return shot;
}

capture_t back_buffer_of(filelist_view_t* view) {
  com_ptr_t<ID3D11Texture2D> buffer;
  view->swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), buffer.put_void());
  return buffer ? read_back(buffer.get()) : capture_t{};
}

capture_t paint_view(filelist_view_t* view) {
  RECT all = {0, 0, view->list_item_width, view->client_height};
  // The painter is called directly instead of through WM_PAINT, so the picture can be read from
  // the buffer straight after.
  if (view->mode == filelist_view_t::icon_mode) view->on_paint_icon_mode(all);
  else if (view->mode == filelist_view_t::list_mode) view->on_paint_list_mode(all);
  else view->on_paint_report_mode(all);
  return back_buffer_of(view);
}

filelist_run_t::filelist_run_t(bool loaders) {
  init_com();
  // Hand-made items have no files behind them: unless a test watches the loaders itself, their loads
  // find nothing, so no test waits on the shell or a plug-in host for them.
  // The hook stays: thumbnail loaders that outlive a view may still call it from the pool.
  if (!filelist_load_hook) filelist_load_hook = [](const char*, const path_t&, int) { return false; };
  // A new pane starts in the mode and size state the last one left in the settings: each test starts
  // in icon mode at 256 pixels.
  config_params_t* config = config_params_t::inst();
  // These settings must be written before the pane is made, since its construction reads them.
  config->filelist_mode = 0;
  config->filelist_relative = 0;
  config->filelist_pos = filelist_tool_window_t::pos_of_size(256);
  pane = std::make_unique<filelist_window_t>(&host);
  if (!loaders) view()->end_loaders();
  // The view asks the run's own fields for the sort order, so a test sorts by setting them and
  // calling sort_items. The callback keeps this run's address, so the run must stay where it is.
  view()->get_sort_state = [this](int* column, bool* ascending) {
    *column = sort_column;
    *ascending = sort_ascending;
  };
  place_view(600, 400);
}

// The pane holds a pointer to the host and a callback into this run, so it ends first, while both
// are whole.
filelist_run_t::~filelist_run_t() { pane.reset(); }

void filelist_run_t::place_view(int width, int height) {
  // The tool bar's height depends on the width. The column header counts only in report mode, so
  // set the mode before placing the view.
  int top = pane->tool_window->calc_height(width) + pane->address_window->get_height();
  if (view()->mode == filelist_view_t::report_mode) top += pane->column_window->get_height();
  ::SetWindowPos(pane->hwnd(), nullptr, 0, 0, width, height + top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::SendMessageW(pane->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height + top));
  pump_messages(10);
}

void filelist_run_t::list(std::vector<item_t*> items) {
  view()->set_items(std::move(items));
  pump_messages(10);
}

void filelist_run_t::set_metrics(filelist_view_t::mode_t mode, int line, int m, int p) {
  filelist_view_t* v = view();
  v->mode = mode;
  v->line_height = line;
  v->margin = m;
  v->spacing = p;
  v->column_gap = 4;
  // Outside icon mode the picture size is the line height. In icon mode the test sets thumb_size
  // itself, after this call.
  if (mode != filelist_view_t::icon_mode) v->thumb_size = line;
}

}  // namespace g_t::test
