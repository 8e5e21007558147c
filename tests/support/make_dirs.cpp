// Folders made for a test. Test thread.
#include "tests/support/make_dirs.h"

#include <windows.h>

namespace g_t::test {

std::wstring make_dirs(const std::wstring& base, const std::wstring& relative) {
  std::wstring dir = base;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find(L'\\', start);
    if (end == std::wstring::npos) end = relative.size();
    dir += L"\\" + relative.substr(start, end - start);
    ::CreateDirectoryW(dir.c_str(), nullptr);
    start = end + 1;
  }
  return dir;
}

}  // namespace g_t::test
