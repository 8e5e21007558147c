// The icon of a row that shows a shell item (the folder tree's, the address bar pop-up's, the
// playlist's), drawn with GDI. UI thread.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>

namespace g_t {

// What a row knows of its item's icon.
struct item_icon_t {
  HICON handle;       // the item's own icon, drawn in place of the list's cell; may be null
  int index;          // the cell of the system image list; below 0: none
  int overlay_index;  // the list's overlay; below 1: none
  bool is_link;       // a shortcut, which shows `link_arrow` when it has no overlay
};

// Draws image `index` of `list` `size` square at (x, y), scaled from the list's own size. Asked for
// another size, a list draws its image at its own size and cuts it to the square (Wine ignores
// ILD_SCALE), so a differing size goes through the image's icon, which DrawIconEx stretches.
void draw_list_image(HDC dc, IImageList* list, int index, int x, int y, int size);

// Draws `icon` `size` square at (x, y) from `list` (may be null): the own handle or the list's cell,
// then over it the overlay or, for a shortcut, `link_arrow` (when there is one).
void draw_item_icon(HDC dc, int x, int y, int size, IImageList* list, const item_icon_t& icon, HICON link_arrow);

}  // namespace g_t
