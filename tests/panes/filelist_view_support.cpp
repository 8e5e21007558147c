// The test file-list pane and hand-made items. UI thread of the test.
#include "tests/panes/filelist_view_support.h"

#include <shlobj.h>

#include "core/settings/config_params.h"
#include "panes/filelist/filelist_loaders.h"
#include "tests/ui/ui_test_support.h"

namespace g_t::test {

item_t* make_item(const std::wstring& name, bool folder) {
  item_t* item = new item_t();
  item->path.disp_name.assign(name.c_str());
  item->path.path.assign((L"C:\\t\\" + name).c_str());
  item->path.attributes = folder ? SFGAO_FOLDER : 0;
  return item;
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
