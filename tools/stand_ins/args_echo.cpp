// Stands in for a user's program run as an external command: writes the arguments it received, as
// CommandLineToArgvW splits its command line, to "args_echo.txt" beside itself (UTF-16, each
// argument ended by a NUL, the program's own name first). The file appears whole: it is written
// under another name and then moved into place.
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (!n || n >= MAX_PATH) return 1;
  std::wstring folder(self);
  folder.erase(folder.find_last_of(L'\\') + 1);
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv) return 1;
  std::wstring text;
  for (int i = 0; i < argc; ++i) {
    text += argv[i];
    text += L'\0';
  }
  ::LocalFree(argv);
  const std::wstring part = folder + L"args_echo.part", done = folder + L"args_echo.txt";
  HANDLE file = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  ::CloseHandle(file);
  if (!ok || !::MoveFileExW(part.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
  return 0;
}
