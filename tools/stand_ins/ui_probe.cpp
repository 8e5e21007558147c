// A program for the toolkit's process tests. "window": builds a toolkit window without a parent, which
// must end the process with the fatal report. "language": exits 0 when the language table of its
// program folder translates "再生" to "Play".
#include <windows.h>
#include <objbase.h>

#include <cwchar>

#include "ui/device/language.h"
#include "ui/widgets/window.h"

namespace {
class probe_t : public g_t::toolkit_window_t {
 public:
  probe_t() { create_child(L"probe_t", nullptr); }
};
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmd_line, int) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (wcsstr(cmd_line, L"window")) {
    probe_t probe;  // a child window needs a parent: creation fails
    return 0;
  }
  if (wcsstr(cmd_line, L"language")) return wcscmp(g_t::language_t::inst()->get_text(L"再生"), L"Play") == 0 ? 0 : 1;
  return 2;
}
