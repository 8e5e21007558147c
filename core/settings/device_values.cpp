// Per-device audio value lists and their keys in a settings file. Called by the owner of the settings
// object; no locking inside.
#include "core/settings/device_values.h"

#include <windows.h>

#include <algorithm>

namespace g_t {

namespace {

bool same_name(const std::wstring& a, const wchar_t* b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

// Searches from the front as get_device_value() does, so a value just set is the one read back
// even when the list holds a device twice.
void set_device_value(device_values_t& list, const wchar_t* device, int value) {
  if (!device || !*device) return;
  for (auto& e : list)
    if (same_name(e.name, device)) {
      e.value = value;
      return;
    }
  list.push_back({device, value});
}

int get_device_value(const device_values_t& list, const wchar_t* device) {
  if (!device) return 0;
  for (auto& e : list)
    if (same_name(e.name, device)) return e.value;
  return 0;
}

// Walks from the last entry to the first and keeps the first entry seen of each device.
void keep_latest_device_values(device_values_t& list) {
  // For example, A=1, B=2, A=3 is walked as A=3, B=2, A=1; the last is skipped because A was seen,
  // which leaves A=3, B=2.
  device_values_t kept;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->name.empty()) continue;
    bool seen = std::any_of(kept.begin(), kept.end(),
                            [&](const device_value_t& k) { return same_name(k.name, it->name.c_str()); });
    if (!seen) kept.push_back(*it);
  }
  list = std::move(kept);
}

// A missing count gives 0, a stored -5 gives 0 and a stored 5000 gives 1024.
int read_list_size(const ini_file_t& f, const wchar_t* section, const wchar_t* key) {
  return std::clamp(f.read_int(section, key, 0), 0, max_list_size);
}

std::wstring device_list_size_key(const wchar_t* name) { return std::wstring(name) + L"_size"; }
// For "player_audio_volumes" and 2 this gives "player_audio_volumes_name[2]".
std::wstring device_list_name_key(const wchar_t* name, int i) {
  return std::wstring(name) + L"_name[" + std::to_wstring(i) + L"]";
}
std::wstring device_list_value_key(const wchar_t* name, int i) {
  return std::wstring(name) + L"_value[" + std::to_wstring(i) + L"]";
}

void read_device_list(const ini_file_t& f, const wchar_t* section, const wchar_t* name, device_values_t& list) {
  // Entries that survive the resize keep their content, which serves below as the fallback for
  // missing keys; added ones start with an empty name and 0. A missing count empties the list.
  list.resize(read_list_size(f, section, device_list_size_key(name).c_str()));
  for (int i = 0; i < int(list.size()); ++i) {
    list[i].name = f.read_text(section, device_list_name_key(name, i).c_str(), list[i].name.c_str());
    list[i].value = f.read_int(section, device_list_value_key(name, i).c_str(), list[i].value);
  }
}

void write_device_list_entries(const ini_file_t& f, const wchar_t* section, const wchar_t* name,
                               const device_values_t& list) {
  // The count is what ends the list for a reader. When three entries shrink to two, the keys with
  // index 2 may stay in the file, but read_device_list() no longer reaches them.
  f.update_int(section, device_list_size_key(name).c_str(), int(list.size()));
  for (int i = 0; i < int(list.size()); ++i) {
    f.update_text(section, device_list_name_key(name, i).c_str(), list[i].name);
    f.update_int(section, device_list_value_key(name, i).c_str(), list[i].value);
  }
}

}  // namespace g_t
