// The program folder as the plug-in host uses it. Any thread.
#pragma once
#include <string>

namespace g_t {

// The program's folder with a trailing backslash and without a leading "\\?\"; taken once.
std::wstring get_module_dir_plain();

}  // namespace g_t
