// What a playlist node may be named. Any thread.
#pragma once
#include <string>

namespace g_t {

// "\" separates the components of a path text and "<" and ">" bracket one, so a node named with any of
// them could not be reached by its path text.
bool is_pl_name_allowed(const std::wstring& name);

}  // namespace g_t
