// The settings window's groups and pages, in tree order, and the order in which their panes are made.
// UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "settings/frame/config_pane.h"

namespace g_t {

class config_window_t;

struct config_page_t {
  int group;                  // index into config_groups
  const wchar_t* label;       // looked up, except "DPI"
  const wchar_t* pane_class;  // the pane's type and window class
};

extern const wchar_t* const config_groups[7];
extern const config_page_t config_pages[27];
// Page numbers in the order their panes are made (and committed at the end).
extern const int config_creation_order[27];

// The pane of page `page`.
std::unique_ptr<config_pane_t> make_config_pane(int page, main_window_base_t* mw, config_window_t* window);

}  // namespace g_t
