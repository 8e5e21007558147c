// Requests about the plug-in list: its order, its extension lists and a plug-in's configuration
// dialog. Request thread.
#include "helpers/plugin_host/request_server.h"

namespace g_t {

void serve_set_priority(host_t& host) {
  int32_t n = host.pipe.read_i32();
  if (n < 0 || n > host_pipe_t::max_names) host_pipe_t::broken();
  std::vector<std::wstring> names;
  names.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) names.push_back(host.pipe.read_wide());
  set_priority(host.list, names);
}

void serve_get_exts(host_t& host, bool archives) {
  // A multi-string: each entry with its NUL, then one more NUL (an empty list is a single NUL).
  std::wstring units;
  for (const std::wstring& ext : archives ? host.list.archive_exts : host.list.picture_exts) {
    units += ext;
    units.push_back(0);
  }
  units.push_back(0);
  host.pipe.write_i32(static_cast<int32_t>(units.size()));
  host.pipe.write(units.data(), units.size() * sizeof(wchar_t));
}

void serve_configuration_dlg(host_t& host) {
  HWND parent = host.pipe.read_window();
  int32_t function = host.pipe.read_i32();
  std::wstring name = host.pipe.read_wide();
  for (auto& adapter : host.list.adapters) {
    std::wstring adapter_name = adapter->name();
    if (::CompareStringOrdinal(adapter_name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
      adapter->ConfigurationDlg(parent, function);  // modal, for as long as the user keeps it open
  }
}

}  // namespace g_t
