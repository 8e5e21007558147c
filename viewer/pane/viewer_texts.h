// The texts of the viewer's tool strip and menus: the page label, the zoom levels and their texts, and
// the page slider's tooltip. Pure functions; any thread.
#pragma once
#include <string>

namespace g_t {

// The zoom levels in percent: with fit to window off (image zoom) and on (window zoom).
constexpr int image_zoom_levels[] = {25, 50, 75, 100, 150, 200, 300, 400, 800};
constexpr int window_zoom_levels[] = {25, 50, 75, 100, 125, 150, 175, 200, 250, 300};
constexpr int image_zoom_count = 9, window_zoom_count = 10;

// A page's label: its picture number + 1, with "(2)" for the second half of a divided picture.
std::wstring page_label(int picture_number, bool second_half);

// What the strip's page label reads.
struct strip_label_in_t {
  int page = 0, count = 0;   // the shown page and the page count
  int pending_turns = 0;     // turns queued while the spread was undecided
  bool wait_shown = false;   // the view's wait window is up
  int two_pages = 0;         // -1 undecided, 0 one page, 1 two pages
  bool right_to_left = false;
  std::wstring first, second;  // labels of the pages `page` and `page` + 1, where they exist
  std::wstring total;          // the picture count, empty for none
};
std::wstring strip_label(const strip_label_in_t& in);

// The zoom slider's tooltip at `pos`: the looked-up prefix, a space, the level ("画像の 100%").
std::wstring zoom_tip_text(const wchar_t* prefix, bool fit, int pos);
// A zoom menu row: the prefix and the level without a space ("画像の100%").
std::wstring zoom_menu_text(const wchar_t* prefix, int percent);

// Whether a translated text can serve as a printf format for one text argument: exactly one "%s", no
// other conversion ("%%" is a plain percent sign).
bool is_one_text_format(const wchar_t* format);
// The page slider's tooltip: `format` (a translation of `key`) with the label, or `key` with it when
// the translation is no safe format.
std::wstring page_tip_text(const wchar_t* format, const wchar_t* key, const std::wstring& label);

}  // namespace g_t
