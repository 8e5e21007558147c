// What the viewer reads of a main window's file list to select the page it shows there: the main
// windows, which sit above the viewer, register the answer; the path-prefix rule the choice follows.
// UI thread.
#pragma once
#include <windows.h>

#include <functional>

#include "filesys/paths/path_t.h"

namespace g_t {

// Posted to a file-list view: select the item whose index is wParam.
constexpr UINT WM_FILELIST_SELECT_ITEM = WM_APP + 1212;

struct file_list_link_t {
  HWND view = nullptr;              // the file-list view's window
  const wchar_t* folder = L"";      // the path text of the folder it shows
  int count = 0;                    // its items
  std::function<const wchar_t*(int index)> item_path;  // an item's path text
  std::function<const path_t*(int index)> item;        // an item's path, in the list's order
  bool sorted_by_column = false;  // the list follows a column's sort rather than the name order

  // The file list of the thread's current main window; false when it has none.
  static std::function<bool(file_list_link_t* out)> current;
};

// Whether `prefix` names `text` or a folder above it, ignoring case: the texts are equal, or `prefix`
// is empty, ends with a backslash, or is followed by one in `text`. ("a" is no prefix of "ab".)
bool is_path_prefix(const wchar_t* prefix, const wchar_t* text);

// The index of the first item of `list` whose path is a prefix of `page_path`; -1 when none is.
int find_file_list_item(const file_list_link_t& list, const wchar_t* page_path);

}  // namespace g_t
