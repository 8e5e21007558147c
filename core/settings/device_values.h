// Per-device audio values (volume, pre-volume, mute, soft volume) as lists of (name, value), and how such a
// list is read from a settings file: shared by the main program's and the channel divider's settings.
// Called by the owner of the settings object; no locking inside.
#pragma once
#include <string>
#include <vector>

#include "core/settings/ini_file.h"

namespace g_t {

// One audio output's remembered value; names compare without regard to case.
struct device_value_t {
  std::wstring name;
  int value = 0;
  bool operator==(const device_value_t&) const = default;
};
using device_values_t = std::vector<device_value_t>;

// Lists read from the files (devices, plug-ins, filter profiles and their filters) keep at most this
// many entries, so that a damaged count cannot make reading take hours or exhaust memory.
constexpr int max_list_size = 1024;

// Replaces the value of the first entry named `device` or appends an entry; a null or empty name changes
// nothing.
void set_device_value(device_values_t& list, const wchar_t* device, int value);
// The value of the first entry named `device`, or 0.
int get_device_value(const device_values_t& list, const wchar_t* device);
// Keeps the later of several entries of one device and drops empty names; the list comes out reversed.
void keep_latest_device_values(device_values_t& list);

// A count key read from a file, taken as the nearest bound when outside 0..max_list_size.
int read_list_size(const ini_file_t& f, const wchar_t* section, const wchar_t* key);

// The keys of a list called `name`: name + "_size", name + "_name[i]", name + "_value[i]".
std::wstring device_list_size_key(const wchar_t* name);
std::wstring device_list_name_key(const wchar_t* name, int i);
std::wstring device_list_value_key(const wchar_t* name, int i);

// Reads the list's count, makes the list that long and reads each entry over its current content.
void read_device_list(const ini_file_t& f, const wchar_t* section, const wchar_t* name, device_values_t& list);
// Writes the count and every entry where the stored value differs; entries past the end stay (each
// program removes them by its own rule).
void write_device_list_entries(const ini_file_t& f, const wchar_t* section, const wchar_t* name,
                               const device_values_t& list);

}  // namespace g_t
