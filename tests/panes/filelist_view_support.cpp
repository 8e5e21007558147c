// The test file-list pane and hand-made items. UI thread of the test.
#include "tests/panes/filelist_view_support.h"

#include <shlobj.h>

#include "core/settings/config_params.h"
#include "panes/filelist/filelist_loaders.h"
#include "ui/device/dx11.h"
#include "tests/ui/ui_test_support.h"

namespace g_t::test {

item_t* make_item(const std::wstring& name, bool folder) {
  item_t* item = new item_t();
  item->path.disp_name.assign(name.c_str());
  item->path.path.assign((L"C:\\t\\" + name).c_str());
  item->path.attributes = folder ? SFGAO_FOLDER : 0;
  return item;
}

capture_t read_back(ID3D11Texture2D* back_buffer) {
  dx11_t* dx = dx11_t::inst();
  D3D11_TEXTURE2D_DESC desc;
  back_buffer->GetDesc(&desc);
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
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(m.pData) + y * m.RowPitch);
    shot.pixels.insert(shot.pixels.end(), row, row + desc.Width);  // B, G, R, A bytes: 0xAARRGGBB
  }
  dx->dc->Unmap(staging.get(), 0);
  return shot;
}

filelist_run_t::filelist_run_t(bool loaders) {
  init_com();
  // Hand-made items have no files behind them: unless a test watches the loaders itself, their loads
  // find nothing, so no test waits on the shell or a plug-in host for them.
  // The hook stays: thumbnail loaders that outlive a view may still call it from the pool.
  if (!filelist_load_hook) filelist_load_hook = [](const char*, const path_t&, int) { return false; };
  // A new pane starts in the mode and size state the last one left in the settings: each test starts
  // from the defaults.
  config_params_t* config = config_params_t::inst();
  config->filelist_mode = 0;
  config->filelist_relative = 0;
  pane = std::make_unique<filelist_window_t>(&host);
  if (!loaders) view()->end_loaders();
  view()->get_sort_state = [this](int* column, bool* ascending) {
    *column = sort_column;
    *ascending = sort_ascending;
  };
  place_view(600, 400);
}

filelist_run_t::~filelist_run_t() { pane.reset(); }

void filelist_run_t::place_view(int width, int height) {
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
  if (mode != filelist_view_t::icon_mode) v->thumb_size = line;
}

}  // namespace g_t::test
