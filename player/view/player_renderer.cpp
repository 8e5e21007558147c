// Ending the WASAPI renderer process left bound to a view: asked first, and killed only when it is
// that program. UI thread or a pool thread.
#include <windows.h>

#include <cwchar>

#include "core/base/app_name.h"
#include "core/base/handles.h"
#include "player/view/player_view.h"

namespace g_t {

namespace {

constexpr UINT renderer_exit_message = WM_APP + 111;
constexpr DWORD exit_patience_ms = 1000;

// The program file of a process, without a long-path prefix; empty when it cannot be read.
std::wstring image_of(HANDLE process) {
  wchar_t name[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  if (!::QueryFullProcessImageNameW(process, 0, name, &size)) return {};
  return without_long_prefix(std::wstring(name, size));
}

}  // namespace

std::wstring& player_view_t::renderer_program() {
  static std::wstring program = without_long_prefix(get_module_dir()) + L"velkin_player_wasapi_renderer.exe";
  return program;
}

void player_view_t::kill_stale_renderer() { kill_stale_renderer_of(handle.get()); }

void player_view_t::kill_stale_renderer_of(HWND view) {
  const std::wstring app = get_app_name();
  wchar_t title[512];
  std::swprintf(title, 512, L"%ls_wasapi_renderer_0x%x", app.c_str(),
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(view)));
  const std::wstring window_class = app + L"_wasapi_renderer_t";
  HWND window = ::FindWindowExW(nullptr, nullptr, window_class.c_str(), title);
  if (!window) return;
  ::PostMessageW(window, renderer_exit_message, 0, 0);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  handle_t process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return;
  if (::WaitForSingleObject(process.get(), exit_patience_ms) != WAIT_TIMEOUT) return;
  // Anybody may make a window of that class and title: only our own renderer program is killed.
  if (::lstrcmpiW(image_of(process.get()).c_str(), renderer_program().c_str()) != 0) return;
  ::TerminateProcess(process.get(), 0);
  ::WaitForSingleObject(process.get(), exit_patience_ms);
  ::Sleep(100);
}

}  // namespace g_t
