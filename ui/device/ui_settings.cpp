// Defaults of the settings the toolkit reads until the settings model installs its own readers.
#include "ui/device/ui_settings.h"

namespace g_t {

std::wstring (*g_setting_lang)() = [] { return std::wstring(L"jpn.lang"); };
std::wstring (*g_setting_font)() = [] { return std::wstring(L"default font"); };

}  // namespace g_t
