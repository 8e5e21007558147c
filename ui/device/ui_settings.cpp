// Defaults of the settings the toolkit reads until the settings model installs its own readers.
#include "ui/device/ui_settings.h"

namespace g_t {

std::wstring (*g_setting_lang)() = [] { return std::wstring(L"jpn.lang"); };
std::wstring (*g_setting_font)() = [] { return std::wstring(L"default font"); };
key_bindings_t (*g_setting_keys)() = [] { return key_bindings_t{}; };

const key_t* first_key_binding(int command) {
  const key_bindings_t keys = g_setting_keys();
  for (int i = 0; i < keys.size; ++i)
    if (keys.rows[i].command == command) return &keys.rows[i];
  return nullptr;
}

}  // namespace g_t
