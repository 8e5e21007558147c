// The text of an item of a tree-view control, read as the control gives it. Test thread.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace g_t::test {

// Up to 255 characters of the item's text.
inline std::wstring tree_item_text(HWND tree, HTREEITEM item) {
  wchar_t text[256] = {};
  TVITEMW tv = {};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = 256;
  ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return text;
}

}  // namespace g_t::test
