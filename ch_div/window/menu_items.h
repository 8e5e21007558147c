// The rows of the channel divider's input, output and language menus, built from name lists, and the one
// check mark that marks the current input, profile or language. Names compare without regard to case.
// Any thread.
#pragma once
#include <string>
#include <vector>

#include "ui/widgets/menus/popupmenu.h"

namespace g_t {

using menu_items_t = std::vector<popupmenu_t::item_t>;

// First ids of the menus' entries.
constexpr int line_in_first_id = 100;
constexpr int loopback_first_id = 200;
constexpr int profile_first_id = 300;
constexpr int language_first_id = 1000;
// A row that only opens its submenu ("languages"); -1 would make it a separator.
constexpr int submenu_only_id = -2;

// Appends `name` unless the list holds it already.
void add_unique_name(std::vector<std::wstring>& names, const std::wstring& name);

// Loopback entries from 200, a separator when both lists have entries, line-in entries from 100. The
// names carry their kind prefix already.
menu_items_t input_menu_items(const std::vector<std::wstring>& loopbacks, const std::vector<std::wstring>& line_ins);
// One entry per profile name, from 300.
menu_items_t output_menu_items(const std::vector<std::wstring>& profile_names);
// One entry per language file, from 1000; the file named `lang` is checked, when there is one.
menu_items_t language_menu_items(const std::vector<std::wstring>& files, const std::wstring& lang);

// The text of the last checked entry; empty when none is checked.
std::wstring checked_text(const menu_items_t& items);
// Checks the first entry whose text is `text`, else the first entry (a separator never comes first);
// every other entry is unchecked.
void check_text_or_first(menu_items_t& items, const std::wstring& text);
// Checks the entry with command `id` alone.
void check_only(menu_items_t& items, int id);

}  // namespace g_t
