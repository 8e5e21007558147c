// Folders made for a test below a folder of its own. Test thread.
#pragma once
#include <string>

namespace g_t::test {

// Makes each folder of `relative` (backslash-separated) below `base` (no trailing backslash), the ones
// that exist already kept; the full path of the last.
std::wstring make_dirs(const std::wstring& base, const std::wstring& relative);

}  // namespace g_t::test
