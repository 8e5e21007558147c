// The main program's settings window: its grouped page tree, its panes and writing the settings. UI thread.
#include "settings/frame/config_window.h"

#include <commctrl.h>

#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "settings/frame/config_pages.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

config_window_t* g_config_window = nullptr;

}  // namespace

config_window_t* config_window_t::current() { return g_config_window; }

POINT config_window_t::centred_on(const RECT& owner) {
  return {owner.left + (owner.right - owner.left - width) / 2, owner.top + (owner.bottom - owner.top - height) / 2};
}

config_window_t::config_window_t(main_window_base_t* mw) : config_frame_t(page_count), mw(mw) {
  TRACE_ENTER();
  wid_scope_t scope(window_index_of(mw));
  // Owned by its main window, so that nothing that activates the main window (a pane that takes the
  // focus as the pointer moves over it once the menu has gone) can bring it up over the settings.
  create_frame(mw->get_handle());
  g_config_window = this;
  build_tree();
  create_panes();
  RECT owner = {};
  ::GetWindowRect(mw->get_handle(), &owner);
  show_frame(centred_on(owner));
}

config_window_t::~config_window_t() {
  TRACE_ENTER();
  wid_scope_t scope(window_index_of(mw));
  close_frame();
  if (g_config_window == this) g_config_window = nullptr;
  panes.clear();
  config_params_t::inst()->write();
  pane_windows.clear();
  handle.reset();  // the OK button and the tree go with it
}

void config_window_t::build_tree() {
  const language_t* texts = language_t::inst();
  for (int g = 0; g < group_count; ++g) group_items[g] = append_tree_item(tree, TVI_ROOT, texts->get_text(config_groups[g]));
  for (int p = 0; p < page_count; ++p) {
    const wchar_t* label = config_pages[p].label;
    if (wcscmp(label, L"DPI") != 0) label = texts->get_text(label);
    page_items[p] = append_tree_item(tree, group_items[config_pages[p].group], label);
  }
}

void config_window_t::create_panes() {
  for (int page : config_creation_order) {
    page_pane[page] = static_cast<int>(panes.size());
    panes.push_back(make_config_pane(page, mw, this));
    pane_windows.push_back(panes.back()->hwnd());
  }
}

LRESULT config_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  wid_scope_t scope(window_index_of(mw));
  return config_frame_t::on_message(message, wparam, lparam);
}

}  // namespace g_t
