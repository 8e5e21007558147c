// The viewer pane's small decisions: where the view goes during an interactive resize, whether a mouse
// message may be a click shortcut, and whether a page has a real path elsewhere. Pure functions; any
// thread.
#pragma once
#include <windows.h>

#include <cstdint>

namespace g_t {

// The view's rectangle inside the area (x, y, w, h) keeping the width-to-height ratio `ratio` of its
// last size: as wide as the area and centred vertically, or as high and centred horizontally.
RECT keep_ratio_rect(int x, int y, int w, int h, double ratio);

// Whether a mouse message may be taken as a click shortcut: always when the pane is hidden or the
// point lies outside it; never on another part of the pane; on the view only outside its client
// rectangle or for other than the left and right buttons, which the view handles itself.
struct click_place_t {
  bool pane_visible = true;
  bool in_pane = true;
  bool on_view = true;
  bool in_view_rect = true;
};
bool click_shortcut_answer(const click_place_t& place, UINT message);

// Whether a page's path stands for an item that exists elsewhere: a search result (kind 3 or above), a
// playlist entry with a target, a shortcut, or an item inside a shortcut's folder (".lnk\" in its text).
bool has_real_path_elsewhere(int kind, bool assigned_entry, uint32_t attributes, const wchar_t* text);

}  // namespace g_t
