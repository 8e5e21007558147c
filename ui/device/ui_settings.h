// The settings the toolkit reads itself: the language file, the UI font face and the key bindings. The
// settings model installs its readers here when it starts; until then the defaults apply. UI thread.
#pragma once
#include <string>

#include "core/settings/key.h"

namespace g_t {

// Name of the language file in the folder "languages" (setting `lang`, default "jpn.lang").
extern std::wstring (*g_setting_lang)();
// Face of the UI font (setting `font`; "default font" lets the language table choose).
extern std::wstring (*g_setting_font)();

// The key bindings of "keys.ini" in table order; none by default.
struct key_bindings_t {
  const key_t* rows = nullptr;
  int size = 0;
};
extern key_bindings_t (*g_setting_keys)();

// The first binding, in table order, whose command is `command`; null when none has it. Menus and
// toolbars show its name beside the command.
const key_t* first_key_binding(int command);

}  // namespace g_t
