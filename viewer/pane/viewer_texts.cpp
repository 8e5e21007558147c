// The texts of the viewer's tool strip and menus. Pure functions; any thread.
#include "viewer/pane/viewer_texts.h"

#include <cwchar>

namespace g_t {

namespace {

// Turns plain numbers, flags and looked-up prefixes into the wording of the page label, the slider
// tooltips and the zoom menu rows. Page labels are made first and then handed as finished strings
// to the strip label and the page tooltip. The patterns passed to this helper are literals, while
// translated text goes through its own check and is filled in by hand.
std::wstring format(const wchar_t* pattern, const std::wstring& a, const std::wstring& b = {},
                    const std::wstring& c = {}) {
  wchar_t text[512];
  std::swprintf(text, 512, pattern, a.c_str(), b.c_str(), c.c_str());
  return text;
}

}  // namespace

std::wstring page_label(int picture_number, bool second_half) {
  return std::to_wstring(picture_number + 1) + (second_half ? L"(2)" : L"");
}

std::wstring strip_label(const strip_label_in_t& in) {
  // Queued turns win over all else; the sign is always printed, so 3 gives "wait: +3".
  if (in.pending_turns != 0) {
    wchar_t text[32];
    std::swprintf(text, 32, L"wait: %+d", in.pending_turns);
    return text;
  }
  const bool pair = in.page + 1 < in.count;
  // Reading right to left, the later page stands on the left: "3" and "4" of "10" give "4・3 / 10".
  const std::wstring& a = in.right_to_left ? in.second : in.first;
  const std::wstring& b = in.right_to_left ? in.first : in.second;
  if (!in.wait_shown && in.two_pages != -1) {
    if (in.two_pages == 1 && pair) return format(L"%ls・%ls / %ls", a, b, in.total);
    return format(L"%ls / %ls", in.first, in.total);
  }
  if (in.two_pages != 0 && pair) return format(L"wait: %ls・%ls", a, b);
  return format(L"wait: %ls", in.first);
}

std::wstring zoom_tip_text(const wchar_t* prefix, bool fit, int pos) {
  const int count = fit ? window_zoom_count : image_zoom_count;
  // Position 9 is valid with fit on (300%) but past the end of the image table.
  if (pos < 0 || pos >= count) return {};
  const int percent = fit ? window_zoom_levels[pos] : image_zoom_levels[pos];
  return std::wstring(prefix) + L" " + std::to_wstring(percent) + L"%";
}

std::wstring zoom_menu_text(const wchar_t* prefix, int percent) {
  return std::wstring(prefix) + std::to_wstring(percent) + L"%";
}

bool is_one_text_format(const wchar_t* format) {
  int texts = 0;
  for (const wchar_t* p = format; *p; ++p) {
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') continue;
    // A lone "%" at the end lands here on the terminator and returns before the loop could step
    // past it.
    if (*p != L's') return false;
    ++texts;
  }
  return texts == 1;
}

std::wstring page_tip_text(const wchar_t* format, const wchar_t* key, const std::wstring& label) {
  // Filled in by hand rather than by printf: the text comes from a language file.
  std::wstring out;
  // The loop steps over the sign after each "%", so `key` itself must not end in a lone one.
  for (const wchar_t* p = is_one_text_format(format) ? format : key; *p; ++p) {
    if (*p != L'%') out += *p;
    else if (*++p == L's') out += label;
    else out += *p;  // the second sign of "%%"
  }
  return out;
}

}  // namespace g_t
