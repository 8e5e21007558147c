// Shell items' icons on the rows. UI thread.
#include "ui/device/item_icon.h"

namespace g_t {

void draw_list_image(HDC dc, IImageList* list, int index, int x, int y, int size) {
  if (!list || index < 0) return;
  int w = 0, h = 0;
  list->GetIconSize(&w, &h);
  if (w != size || h != size) {
    HICON icon = nullptr;
    if (SUCCEEDED(list->GetIcon(index, ILD_TRANSPARENT, &icon)) && icon) {
      ::DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
      ::DestroyIcon(icon);
    }
    return;
  }
  IMAGELISTDRAWPARAMS params = {};
  params.cbSize = sizeof(params);
  params.hdcDst = dc;
  params.i = index;
  params.x = x;
  params.y = y;
  params.cx = size;
  params.cy = size;
  params.rgbBk = CLR_NONE;
  params.fStyle = ILD_TRANSPARENT | ILD_IMAGE;
  list->Draw(&params);
}

void draw_item_icon(HDC dc, int x, int y, int size, IImageList* list, const item_icon_t& icon, HICON link_arrow) {
  if (icon.handle)
    ::DrawIconEx(dc, x, y, icon.handle, size, size, 0, nullptr, DI_NORMAL);
  else if (icon.index >= 0 && list)
    draw_list_image(dc, list, icon.index, x, y, size);
  // The overlay goes over an own icon handle as well as over a cell of the list.
  int overlay = -1;
  if (icon.overlay_index >= 1 && list && SUCCEEDED(list->GetOverlayImage(icon.overlay_index, &overlay)) &&
      overlay >= 0)
    draw_list_image(dc, list, overlay, x, y, size);
  else if (icon.is_link && link_arrow)
    ::DrawIconEx(dc, x, y, link_arrow, size, size, 0, nullptr, DI_NORMAL);
}

}  // namespace g_t
