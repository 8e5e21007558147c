// The menu the menu tests share and key bindings set for one test. Test thread.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "core/settings/key.h"
#include "ui/device/ui_settings.h"
#include "ui/widgets/menus/popupmenu.h"

namespace g_t::test {

// Rows of the test menu and their commands.
constexpr int first_row = 0, separator_row = 1, disabled_row = 2, sub_row = 3, last_row = 4;
constexpr int first_id = 101, disabled_id = 102, sub_id = 103, last_id = 104;
constexpr int inner_first_id = 131, inner_second_id = 132;

// "open", a separator, a disabled row, "more" with a submenu of two rows, and "last".
inline void fill_test_menu(popupmenu_t& menu) {
  auto* sub = new popupmenu_t(menu.owner, menu.mw);
  sub->items = {{L"inner first", L"", inner_first_id}, {L"inner second", L"", inner_second_id}};
  menu.items = {{L"open", L"", first_id},
                {L"", L"", -1},
                {L"disabled", L"", disabled_id, -1, nullptr, -1},
                {L"more", L"", sub_id, -1, sub},
                {L"last", L"", last_id}};
  menu.update();
}

// Puts `rows` in place of the settings' key bindings for its lifetime.
class key_bindings_scope_t {
 public:
  explicit key_bindings_scope_t(std::initializer_list<key_t> rows) : saved_(g_setting_keys) {
    table() = rows;
    g_setting_keys = [] { return key_bindings_t{table().data(), static_cast<int>(table().size())}; };
  }
  ~key_bindings_scope_t() { g_setting_keys = saved_; }
  key_bindings_scope_t(const key_bindings_scope_t&) = delete;
  key_bindings_scope_t& operator=(const key_bindings_scope_t&) = delete;

 private:
  static std::vector<key_t>& table() {
    static std::vector<key_t> rows;
    return rows;
  }
  key_bindings_t (*saved_)();
};

}  // namespace g_t::test
