// A DirectShow filter profile: the filters, by friendly name, that a playback adds to its graph.
// Plain value; owned by the settings object.
#pragma once
#include <string>
#include <vector>

namespace g_t {

struct ds_filter_t {
  std::wstring name;
  std::vector<std::wstring> filters;  // friendly names, in the order they are added
  bool operator==(const ds_filter_t&) const = default;
};

}  // namespace g_t
