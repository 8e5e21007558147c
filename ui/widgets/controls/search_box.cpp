// The tool strips' search box parts. UI thread.
#include "ui/widgets/controls/search_box.h"

#include <commctrl.h>

#include "core/base/text_utils.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// The deferred-move acknowledgement every child of a main window answers with 1.
constexpr UINT deferred_move_ack = 0x8283;

}  // namespace

HWND create_search_box(HWND strip) {
  return ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 300, 100, strip,
                           nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

int set_search_box_font(HWND box, HFONT font, BOOL cue_when_focused) {
  ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ::SendMessageW(box, EM_SETCUEBANNER, cue_when_focused,
                 reinterpret_cast<LPARAM>(language_t::inst()->get_text(L"< 検索 >")));
  return get_font_height(font);
}

LRESULT search_box_colors(HDC dc) {
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::SetBkColor(dc, RGB(0, 0, 0));
  return reinterpret_cast<LRESULT>(::GetStockObject(BLACK_BRUSH));
}

bool is_search_box_enter(UINT message, WPARAM wparam, LPARAM lparam) {
  // A held key repeats its WM_KEYDOWN with bit 30 set.
  return message == WM_KEYDOWN && wparam == VK_RETURN && !(lparam & (1 << 30));
}

LRESULT search_box_default(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CHAR:
      if (wparam == '\r' || wparam == '\n') return 0;
      break;
    case deferred_move_ack:
      return 1;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
  }
  return ::DefSubclassProc(box, message, wparam, lparam);
}

}  // namespace g_t
