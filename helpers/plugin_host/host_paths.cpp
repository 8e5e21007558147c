// The program folder without the long-path prefix. Any thread.
#include "helpers/plugin_host/host_paths.h"

#include "core/base/app_name.h"

namespace g_t {

std::wstring get_module_dir_plain() {
  static const std::wstring dir = without_long_prefix(get_module_dir());
  return dir;
}

}  // namespace g_t
