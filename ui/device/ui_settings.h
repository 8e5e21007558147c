// The two settings the toolkit reads itself: the language file and the UI font face. The settings model
// installs its readers here when it starts; until then the defaults apply. UI thread.
#pragma once
#include <string>

namespace g_t {

// Name of the language file in the folder "languages" (setting `lang`, default "jpn.lang").
extern std::wstring (*g_setting_lang)();
// Face of the UI font (setting `font`; "default font" lets the language table choose).
extern std::wstring (*g_setting_font)();

}  // namespace g_t
