// The channel divider's main window: the input menu rebuilt from the active endpoints, the output menu from
// the profile list, and the check marks that stand for the current input and profile. UI thread.
#include <windows.h>

#include <algorithm>

#include "ch_div/engine/endpoints.h"
#include "ch_div/engine/engine_failures.h"
#include "ch_div/window/main_window.h"
#include "ch_div/window/menu_items.h"
#include "core/base/thread_record.h"

namespace g_t {

namespace {

// The active endpoints of one flow, each name with `prefix`, without names that differ only in case. A
// failure of the audio system is fatal.
std::vector<std::wstring> prefixed_endpoint_names(EDataFlow flow, const wchar_t* prefix, const char* function,
                                                  const char* list_call) {
  com_ptr_t<IMMDeviceCollection> endpoints = list_endpoints(flow, function, list_call);
  std::vector<std::wstring> names;
  for (const std::wstring& name : endpoint_names(endpoints.get())) add_unique_name(names, prefix + name);
  return names;
}

// Puts `items` in place of the menu's rows, keeping the check on the text checked before.
void replace_rows(popupmenu_t& menu, menu_items_t items) {
  const std::wstring checked = checked_text(menu.items);
  menu.items = std::move(items);
  check_text_or_first(menu.items, checked);
  menu.update();
}

}  // namespace

void main_window_t::update_input_menu() {
  TRACE_ENTER();
  std::vector<std::wstring> line_ins =
      prefixed_endpoint_names(eCapture, L"Line in: ", __PRETTY_FUNCTION__, engine_failure::list_capture_endpoints);
  std::vector<std::wstring> loopbacks =
      prefixed_endpoint_names(eRender, L"Loopback: ", __PRETTY_FUNCTION__, engine_failure::list_render_endpoints);
  replace_rows(*input_menu, input_menu_items(loopbacks, line_ins));
}

void main_window_t::update_output_menu() {
  TRACE_ENTER();
  std::vector<std::wstring> names;
  for (const auto& profile : params_.profiles) names.push_back(profile->name);
  replace_rows(*output_menu, output_menu_items(names));
}

std::wstring main_window_t::current_input() { return checked_text(input_menu->items); }

std::wstring main_window_t::current_profile() { return checked_text(output_menu->items); }

bool main_window_t::is_loopback_input() {
  const std::wstring input = current_input();
  return ::CompareStringOrdinal(input.c_str(), static_cast<int>(std::min<size_t>(input.size(), 10)), L"Loopback: ", 10,
                                TRUE) == CSTR_EQUAL;
}

}  // namespace g_t
