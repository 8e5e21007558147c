// Forwarding of a second start's command line by WM_COPYDATA.
#include "core/app/second_instance.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "core/base/app_name.h"
#include "core/app/app_window.h"

namespace g_t {

bool forward_cmd_line(const wchar_t* cmd_line) {
  std::wstring cls = make_app_derived_name(L"", L"_app_window_t", class_name_capacity);
  std::wstring title = make_app_derived_name(L"", L"_app_window");
  // The first instance creates its window right after its mutex: give it a moment to appear.
  HWND window = nullptr;
  for (int tries = 0; tries < 50 && !(window = ::FindWindowW(cls.c_str(), title.c_str())); ++tries) ::Sleep(100);
  if (!window) return false;
  // This start was made by the program in front (Explorer, for a picture opened there), which lets it
  // take the foreground; the first instance may not, unless this start hands the right on. Without it
  // the window opened for this command line comes up behind that program.
  DWORD first_instance = 0;
  ::GetWindowThreadProcessId(window, &first_instance);
  ::AllowSetForegroundWindow(first_instance);
  COPYDATASTRUCT data = {};
  data.dwData = forwarded_cmd_line_tag;
  data.cbData = static_cast<DWORD>((std::wcslen(cmd_line) + 1) * sizeof(wchar_t));
  data.lpData = const_cast<wchar_t*>(cmd_line);
  DWORD_PTR result = 0;
  // No abort when the first instance looks hung: its UI thread answers no message while it builds its
  // first window, which a loaded machine stretches past the system's few seconds, and an aborted send
  // loses the command line although this start still ends as if it had handed it over. The limit only
  // keeps a first instance that never answers from holding this start for ever.
  return ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 60000,
                               &result) != 0;
}

}  // namespace g_t
