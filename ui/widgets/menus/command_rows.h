// Toolbars and menus built from tables of command rows: a language key, a command and an image cell per
// row. UI thread.
#pragma once
#include <windows.h>

#include <cstddef>
#include <memory>

#include "ui/widgets/main_window_base.h"
#include "ui/widgets/menus/popupmenu.h"
#include "ui/widgets/menus/toolbar.h"

namespace g_t {

struct command_row_t {
  const wchar_t* text;  // looked up in the language table; null makes a separator
  int id;               // -1 for a separator
  int image;            // cell of the shared 16-pixel strip; -1 none
};
constexpr command_row_t separator_row = {nullptr, -1, -1};

// A toolbar of `mw` in `parent` with the shared image strips and one button per row.
std::unique_ptr<toolbar_t> make_toolbar(main_window_base_t* mw, HWND parent, const command_row_t* rows, size_t n);
template <size_t n>
std::unique_ptr<toolbar_t> make_toolbar(main_window_base_t* mw, HWND parent, const command_row_t (&rows)[n]) {
  return make_toolbar(mw, parent, rows, n);
}

// Appends one menu row per table row; a separator has an empty text.
void add_menu_rows(popupmenu_t* menu, const command_row_t* rows, size_t n);
template <size_t n>
void add_menu_rows(popupmenu_t* menu, const command_row_t (&rows)[n]) {
  add_menu_rows(menu, rows, n);
}

}  // namespace g_t
