// A key or mouse binding as "keys.ini" stores it. The text that menus, toolbars and the settings show
// for it (`to_str`) comes with the toolkit's key names (ui/device/key.cpp). Any thread.
#pragma once
#include <cstdint>

namespace g_t {

struct key_t {
  int32_t command = 1;  // 1 marks a free slot
  int32_t message = 0;  // WM_KEYDOWN, a mouse button message or WM_MOUSEWHEEL
  int32_t subcode = 0;  // virtual-key code, wheel direction (> 0 up) or X button number
  int32_t shift = 0, ctrl = 0, alt = 0;

  // Writes "CTRL+SHIFT+ALT+" (as held) and the name into `out` (512 characters with the terminating
  // zero); empty when the binding has no name.
  void to_str(wchar_t* out) const;
};

static_assert(sizeof(key_t) == 24, "six 32-bit fields");

constexpr int key_text_capacity = 512;

}  // namespace g_t
