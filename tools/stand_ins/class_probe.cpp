// A probe that a test loads into a running program (a remote thread calling LoadLibraryW, then one
// calling `write_window_classes`): it lists the window classes of the program's own module that its
// windows use, with their registered styles, cursor and background brush as the program itself sees
// them. Another process cannot read a class's cursor or brush (Wine answers only the styles across
// processes, and cursor handles differ between processes), so the probe names them in the program.
// Runs on the remote thread of the call.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct probe_t {
  DWORD process = ::GetCurrentProcessId();
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  std::map<std::wstring, HWND> classes;  // one window of each class
};

void note(HWND window, probe_t* probe) {
  if (reinterpret_cast<HINSTANCE>(::GetClassLongPtrW(window, GCLP_HMODULE)) != probe->module) return;
  wchar_t name[256] = {};
  if (!::GetClassNameW(window, name, 256)) return;
  // The system's controls (buttons, edit boxes, tree views): found without a module, unlike the
  // program's own classes.
  WNDCLASSEXW system_class = {sizeof system_class};
  if (::GetClassInfoExW(nullptr, name, &system_class)) return;
  probe->classes.emplace(name, window);
}

BOOL CALLBACK note_child(HWND window, LPARAM param) {
  note(window, reinterpret_cast<probe_t*>(param));
  return TRUE;
}

BOOL CALLBACK note_top_level(HWND window, LPARAM param) {
  auto* probe = reinterpret_cast<probe_t*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != probe->process) return TRUE;
  note(window, probe);
  ::EnumChildWindows(window, note_child, param);
  return TRUE;
}

const char* cursor_name(HCURSOR cursor) {
  if (!cursor) return "none";
  const struct {
    const wchar_t* id;
    const char* name;
  } known[] = {{IDC_ARROW, "arrow"},   {IDC_WAIT, "wait"}, {IDC_SIZEWE, "size_we"},        {IDC_SIZENS, "size_ns"},
               {IDC_HAND, "hand"},     {IDC_IBEAM, "ibeam"}, {IDC_APPSTARTING, "app_starting"}};
  for (const auto& k : known)
    if (cursor == ::LoadCursorW(nullptr, k.id)) return k.name;
  return "other";
}

std::string brush_name(HBRUSH brush) {
  if (!brush) return "none";
  if (brush == ::GetStockObject(NULL_BRUSH)) return "null";
  if (brush == ::GetStockObject(BLACK_BRUSH)) return "black";
  if (brush == ::GetStockObject(WHITE_BRUSH)) return "white";
  // A system colour + 1 stands for that colour's brush.
  const auto value = reinterpret_cast<uintptr_t>(brush);
  if (value == COLOR_BTNFACE + 1) return "btnface";
  if (value == COLOR_WINDOW + 1) return "window";
  if (value <= COLOR_MENUBAR + 1) return "color " + std::to_string(value - 1);
  return "other";
}

}  // namespace

// Writes one line per class to the file `path` (a wide path in this process's memory): name, the
// styles in hexadecimal, cursor and brush, separated by tabs. Returns 0 once written.
extern "C" __declspec(dllexport) DWORD WINAPI write_window_classes(void* path) {
  probe_t probe;
  ::EnumWindows(note_top_level, reinterpret_cast<LPARAM>(&probe));
  FILE* out = _wfopen(static_cast<const wchar_t*>(path), L"wb");
  if (!out) return 1;
  for (const auto& [name, window] : probe.classes) {
    std::string narrow;
    for (wchar_t c : name) narrow += c < 128 ? static_cast<char>(c) : '?';
    std::fprintf(out, "%s\t%lx\t%s\t%s\n", narrow.c_str(), static_cast<unsigned long>(::GetClassLongPtrW(window, GCL_STYLE)),
                 cursor_name(reinterpret_cast<HCURSOR>(::GetClassLongPtrW(window, GCLP_HCURSOR))),
                 brush_name(reinterpret_cast<HBRUSH>(::GetClassLongPtrW(window, GCLP_HBRBACKGROUND))).c_str());
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
