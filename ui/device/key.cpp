// Display names of key and mouse bindings (punctuation as on the Japanese keyboard layout). Any thread.
#include "core/settings/key.h"

#include <windows.h>

#include <cwchar>

namespace g_t {

namespace {

// Name of virtual-key code `vk`, or null when the table has none.
const wchar_t* key_name(int vk) {
  // Each table is indexed by the code minus the first code of its range, so an entry's position is
  // its meaning. Adding or dropping one shifts every later name; a code without a name needs a
  // null placeholder.
  static const wchar_t* const low[] = {
      // 0-47; null entries get "Keycode[n]"
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,   // 0-7
      L"Back", L"Tab", nullptr, nullptr, L"Clear", L"Enter", nullptr, nullptr,  // 8-15
      nullptr, nullptr, nullptr, L"Pause", L"Cap", nullptr, nullptr, nullptr,   // 16-23
      nullptr, nullptr, nullptr, L"Esc", nullptr, nullptr, nullptr, nullptr,    // 24-31
      L"Space", L"PageUp", L"PageDown", L"End", L"Home", L"←", L"↑", L"→",       // 32-39
      L"↓", nullptr, nullptr, nullptr, L"PS", L"Ins", L"Del", nullptr,          // 40-47
  };
  // Codes 48-90 follow ASCII order, punctuation between digits and letters included: 65 gives
  // chars[17], "A".
  static const wchar_t* const chars[] = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L":",
                                         L";", L"<", L"=", L">", L"?", L"@", L"A", L"B", L"C", L"D", L"E",
                                         L"F", L"G", L"H", L"I", L"J", L"K", L"L", L"M", L"N", L"O", L"P",
                                         L"Q", L"R", L"S", L"T", L"U", L"V", L"W", L"X", L"Y", L"Z"};
  static const wchar_t* const win[] = {L"L-Win", L"R-Win", L"App"};  // 91-93
  // The null holds the place of code 108, so that 109 still lands on "Num[-]"; 108 itself is shown
  // as "Keycode[108]".
  static const wchar_t* const num[] = {L"Num[0]", L"Num[1]", L"Num[2]", L"Num[3]", L"Num[4]", L"Num[5]",
                                       L"Num[6]", L"Num[7]", L"Num[8]", L"Num[9]", L"Num[*]", L"Num[+]",
                                       nullptr,   L"Num[-]", L"Num[.]", L"Num[/]"};  // 96-111
  static const wchar_t* const fn[] = {L"F1", L"F2", L"F3", L"F4",  L"F5",  L"F6",
                                      L"F7", L"F8", L"F9", L"F10", L"F11", L"F12"};  // 112-123
  static const wchar_t* const oem1[] = {L":", L";", L",", L"-", L".", L"/", L"@"};  // 186-192
  static const wchar_t* const oem2[] = {L"[", L"\\", L"]", L"^"};                   // 219-222
  // The lower bound matters: a negative code passes through every range below and ends as null
  // instead of indexing before the table.
  if (vk >= 0 && vk < 48) return low[vk];
  if (vk >= 48 && vk <= 90) return chars[vk - 48];
  if (vk >= 91 && vk <= 93) return win[vk - 91];
  if (vk >= 96 && vk <= 111) return num[vk - 96];
  if (vk >= 112 && vk <= 123) return fn[vk - 112];
  if (vk == 144) return L"NumLock";
  if (vk == 145) return L"ScrLock";
  if (vk >= 186 && vk <= 192) return oem1[vk - 186];
  if (vk >= 219 && vk <= 222) return oem2[vk - 219];
  // Same text as code 220 (oem2[1]), so the two keys can't be told apart by name.
  if (vk == 226) return L"\\";
  if (vk == 240) return L"Capslock";
  return nullptr;
}

}  // namespace

// `message` selects the kind of input and decides how `subcode` is read: a button number, a wheel
// direction or a virtual-key code. `out` must have room for key_text_capacity characters; it stays
// empty when the binding has no name.
void key_t::to_str(wchar_t* out) const {
  out[0] = L'\0';
  wchar_t name[64] = L"";
  switch (message) {
    case WM_LBUTTONUP: wcscpy(name, L"Mouse[L]"); break;
    case WM_RBUTTONUP: wcscpy(name, L"Mouse[R]"); break;
    case WM_MBUTTONUP: wcscpy(name, L"Mouse[M]"); break;
    case WM_LBUTTONDBLCLK: wcscpy(name, L"Mouse[L]x2"); break;
    case WM_RBUTTONDBLCLK: wcscpy(name, L"Mouse[R]x2"); break;
    case WM_MBUTTONDBLCLK: wcscpy(name, L"Mouse[M]x2"); break;
    case WM_XBUTTONUP:
      // Numbering continues after the three main buttons: subcode 1 gives "Mouse[4]", 5 gives
      // "Mouse[8]". Outside the range the name stays empty.
      if (subcode >= 1 && subcode <= 5) swprintf(name, 64, L"Mouse[%d]", subcode + 3);
      break;
    case WM_XBUTTONDBLCLK:
      if (subcode >= 1 && subcode <= 2) swprintf(name, 64, L"Mouse[%d]x2", subcode + 3);
      break;
    case WM_MOUSEWHEEL:
      // Only the sign counts, not the distance; 0 names nothing.
      if (subcode > 0) wcscpy(name, L"MouseWheel[Up]");
      else if (subcode < 0) wcscpy(name, L"MouseWheel[Down]");
      break;
    case WM_KEYDOWN:
      if (subcode == VK_SHIFT || subcode == VK_CONTROL || subcode == VK_MENU) break;  // modifiers alone
      if (const wchar_t* n = key_name(subcode)) wcscpy(name, n);
      else swprintf(name, 64, L"Keycode[%d]", subcode);
      break;
    default: break;
  }
  // Without a name the modifiers are dropped too, so a binding never reads as a bare "CTRL+".
  if (!name[0]) return;
  // The prefix order is fixed: ctrl and alt with code 46 give "CTRL+ALT+Del".
  swprintf(out, key_text_capacity, L"%ls%ls%ls%ls", ctrl ? L"CTRL+" : L"", shift ? L"SHIFT+" : L"",
           alt ? L"ALT+" : L"", name);
}

}  // namespace g_t
