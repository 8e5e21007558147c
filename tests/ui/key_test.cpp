// Display names of key and mouse bindings.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/settings/key.h"

namespace {

// Checks the text a binding turns into. text_of fills a key_t from plain numbers, has to_str write
// into a buffer of key_text_capacity characters and returns the result as a string, so that one
// table can compare every case by content. The buffer is filled with '#' first, so an empty or
// short name comes out right only if to_str writes the terminating zero itself. A second test
// fixes the state and the size of a binding that nobody has filled in.
std::wstring text_of(int message, int subcode, int shift = 0, int ctrl = 0, int alt = 0) {
  g_t::key_t k;
  k.message = message;
  k.subcode = subcode;
  k.shift = shift;
  k.ctrl = ctrl;
  k.alt = alt;
  wchar_t out[g_t::key_text_capacity];
  std::fill(std::begin(out), std::end(out), L'#');
  k.to_str(out);
  return out;
}

// Prefixes come in the order CTRL, SHIFT, ALT, and only in front of a name: a wheel message with
// subcode 0 gives an empty text although ctrl is set. Key codes without a name show their number
// instead. For the X buttons subcode n reads as Mouse[n+3], so 5 gives Mouse[8] and 6 gives
// nothing, while double clicks already stop after subcode 2.
TEST(key_names, bindings_read_as_menus_show_them) {
  struct {
    int message, subcode, shift, ctrl, alt;
    const wchar_t* text;
  } cases[] = {
      {WM_KEYDOWN, 46, 0, 1, 0, L"CTRL+Del"},
      {WM_KEYDOWN, 46, 1, 1, 1, L"CTRL+SHIFT+ALT+Del"},
      {WM_KEYDOWN, 65, 0, 0, 0, L"A"},
      {WM_KEYDOWN, 65, 1, 0, 1, L"SHIFT+ALT+A"},
      {WM_KEYDOWN, 17, 0, 1, 0, L""},  // a modifier alone has no name, and no prefix either
      {WM_KEYDOWN, 16, 1, 0, 0, L""},
      {WM_KEYDOWN, 18, 0, 0, 1, L""},
      {WM_KEYDOWN, 255, 0, 0, 0, L"Keycode[255]"},
      {WM_KEYDOWN, 0, 0, 0, 0, L"Keycode[0]"},
      {WM_KEYDOWN, 1000, 0, 1, 0, L"CTRL+Keycode[1000]"},
      {WM_KEYDOWN, 8, 0, 0, 0, L"Back"},
      {WM_KEYDOWN, 13, 0, 0, 0, L"Enter"},
      {WM_KEYDOWN, 27, 0, 0, 0, L"Esc"},
      {WM_KEYDOWN, 32, 0, 0, 0, L"Space"},
      {WM_KEYDOWN, 34, 0, 0, 0, L"PageDown"},
      {WM_KEYDOWN, 37, 0, 0, 0, L"←"},
      {WM_KEYDOWN, 40, 0, 0, 0, L"↓"},
      {WM_KEYDOWN, 44, 0, 0, 0, L"PS"},
      {WM_KEYDOWN, 47, 0, 0, 0, L"Keycode[47]"},
      {WM_KEYDOWN, 48, 0, 0, 0, L"0"},
      {WM_KEYDOWN, 58, 0, 0, 0, L":"},
      {WM_KEYDOWN, 64, 0, 0, 0, L"@"},
      {WM_KEYDOWN, 90, 0, 0, 0, L"Z"},
      {WM_KEYDOWN, 93, 0, 0, 0, L"App"},
      {WM_KEYDOWN, 94, 0, 0, 0, L"Keycode[94]"},
      {WM_KEYDOWN, 96, 0, 0, 0, L"Num[0]"},
      {WM_KEYDOWN, 106, 0, 0, 0, L"Num[*]"},
      {WM_KEYDOWN, 108, 0, 0, 0, L"Keycode[108]"},
      {WM_KEYDOWN, 111, 0, 0, 0, L"Num[/]"},
      {WM_KEYDOWN, 112, 0, 0, 0, L"F1"},
      {WM_KEYDOWN, 123, 0, 0, 0, L"F12"},
      {WM_KEYDOWN, 124, 0, 0, 0, L"Keycode[124]"},
      {WM_KEYDOWN, 145, 0, 0, 0, L"ScrLock"},
      {WM_KEYDOWN, 186, 0, 0, 0, L":"},
      {WM_KEYDOWN, 192, 0, 0, 0, L"@"},
      {WM_KEYDOWN, 219, 0, 0, 0, L"["},
      {WM_KEYDOWN, 220, 0, 0, 0, L"\\"},
      {WM_KEYDOWN, 222, 0, 0, 0, L"^"},
      {WM_KEYDOWN, 226, 0, 0, 0, L"\\"},
      {WM_KEYDOWN, 240, 0, 0, 0, L"Capslock"},
      {WM_KEYDOWN, 241, 0, 0, 0, L"Keycode[241]"},
      {WM_MOUSEWHEEL, -120, 0, 0, 0, L"MouseWheel[Down]"},
      {WM_MOUSEWHEEL, 120, 0, 1, 0, L"CTRL+MouseWheel[Up]"},
      {WM_MOUSEWHEEL, 0, 0, 1, 0, L""},
      {WM_LBUTTONDOWN, 0, 0, 0, 0, L""},
      {WM_LBUTTONUP, 0, 0, 0, 0, L"Mouse[L]"},
      {WM_RBUTTONUP, 0, 1, 0, 0, L"SHIFT+Mouse[R]"},
      {WM_MBUTTONUP, 0, 0, 0, 0, L"Mouse[M]"},
      {WM_LBUTTONDBLCLK, 0, 0, 0, 0, L"Mouse[L]x2"},
      {WM_RBUTTONDBLCLK, 0, 0, 0, 0, L"Mouse[R]x2"},
      {WM_MBUTTONDBLCLK, 0, 0, 0, 0, L"Mouse[M]x2"},
      {WM_XBUTTONUP, 1, 0, 0, 0, L"Mouse[4]"},
      {WM_XBUTTONUP, 5, 0, 0, 0, L"Mouse[8]"},
      {WM_XBUTTONUP, 6, 0, 0, 0, L""},
      {WM_XBUTTONUP, 0, 0, 0, 0, L""},
      {WM_XBUTTONDBLCLK, 2, 0, 0, 0, L"Mouse[5]x2"},
      {WM_XBUTTONDBLCLK, 3, 0, 0, 0, L""},
      {WM_XBUTTONDOWN, 1, 0, 0, 0, L""},
      {WM_KEYUP, 65, 0, 0, 0, L""},
      {0, 0, 0, 0, 0, L""},
  };
  for (auto& c : cases)
    EXPECT_EQ(text_of(c.message, c.subcode, c.shift, c.ctrl, c.alt), c.text)
        << "message " << c.message << " subcode " << c.subcode;
}

TEST(key_names, a_new_binding_is_a_free_slot_of_six_32_bit_fields) {
  g_t::key_t k;
  EXPECT_EQ(k.command, 1);
  // Message 0 is also what makes such a slot show no text, as the last row of the table above
  // checks.
  EXPECT_EQ(k.message, 0);
  EXPECT_EQ(k.subcode + k.shift + k.ctrl + k.alt, 0);
  // Six fields of four bytes make 24, so a wider field, an added one or padding between them fails
  // here.
  EXPECT_EQ(sizeof(k), 24u);
}

}  // namespace
