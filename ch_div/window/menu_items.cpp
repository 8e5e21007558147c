// Rows of the channel divider's input, output and language menus. Any thread.
#include "ch_div/window/menu_items.h"

#include <windows.h>

namespace g_t {

namespace {

bool same_name(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

popupmenu_t::item_t entry(const std::wstring& text, int id) {
  popupmenu_t::item_t item;
  item.text = text;
  item.id = id;
  return item;
}

void append_entries(menu_items_t& items, const std::vector<std::wstring>& names, int first_id) {
  for (size_t i = 0; i < names.size(); ++i) items.push_back(entry(names[i], first_id + static_cast<int>(i)));
}

}  // namespace

void add_unique_name(std::vector<std::wstring>& names, const std::wstring& name) {
  for (const std::wstring& n : names)
    if (same_name(n, name)) return;
  names.push_back(name);
}

menu_items_t input_menu_items(const std::vector<std::wstring>& loopbacks, const std::vector<std::wstring>& line_ins) {
  menu_items_t items;
  append_entries(items, loopbacks, loopback_first_id);
  if (!loopbacks.empty() && !line_ins.empty()) items.push_back(entry(L"", -1));
  append_entries(items, line_ins, line_in_first_id);
  return items;
}

menu_items_t output_menu_items(const std::vector<std::wstring>& profile_names) {
  menu_items_t items;
  append_entries(items, profile_names, profile_first_id);
  return items;
}

menu_items_t language_menu_items(const std::vector<std::wstring>& files, const std::wstring& lang) {
  menu_items_t items;
  append_entries(items, files, language_first_id);
  for (popupmenu_t::item_t& item : items)
    if (same_name(item.text, lang)) item.state = 1;
  return items;
}

std::wstring checked_text(const menu_items_t& items) {
  std::wstring text;
  for (const popupmenu_t::item_t& item : items)
    if (item.state == 1) text = item.text;
  return text;
}

void check_text_or_first(menu_items_t& items, const std::wstring& text) {
  for (popupmenu_t::item_t& item : items) item.state = 0;
  if (items.empty()) return;
  for (popupmenu_t::item_t& item : items) {
    if (item.id != -1 && !text.empty() && same_name(item.text, text)) {
      item.state = 1;
      return;
    }
  }
  items.front().state = 1;
}

void check_only(menu_items_t& items, int id) {
  for (popupmenu_t::item_t& item : items) item.state = item.id == id ? 1 : 0;
}

}  // namespace g_t
