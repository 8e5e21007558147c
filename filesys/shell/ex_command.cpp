// External commands: the command line from the template and the items, members extracted into the
// file cache first when the command asks for real files, and the program started. UI thread; the
// cache is searched under the file system's lock, members are extracted outside it.
#include "filesys/shell/ex_command.h"

#include <windows.h>

#include <string>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/settings/config_params.h"
#include "filesys/archives/member_copy.h"

namespace g_t {

namespace {

std::wstring expand_environment(const std::wstring& text) {
  DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (!n) return text;
  std::wstring out(n, L'\0');
  // The variables may change in between: ask again until the buffer holds the whole text.
  while ((n = ::ExpandEnvironmentStringsW(text.c_str(), out.data(), static_cast<DWORD>(out.size()))) > out.size())
    out.resize(n);
  if (!n) return text;
  out.resize(n - 1);
  return out;
}

// Appends one argument in quotes so that the program's command-line parser (the rules of
// CommandLineToArgvW) gets the text back whole: backslashes before a quote and before the closing
// quote are doubled, quotes inside are escaped.
void append_argument(std::wstring& line, const std::wstring& argument) {
  line += L" \"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

void ex_command_t::execute(int index, path_t** paths, int count) {
  TRACE(0 <= index && index < commands_count);
  std::wstring command;
  bool extract = false;
  config_params_t::inst()->with_lock([&](const config_params_t& c) {
    command = c.commands[index][1];
    extract = c.commands_expand[index] != 0;
  });
  std::wstring line = expand_environment(command);
  // Without a program of its own the first item would name the program to run.
  if (line.find_first_not_of(L" \t") == std::wstring::npos) return;
  filesys_t* fs = filesys_t::inst();
  for (int i = 0; i < count; ++i) {
    path_t* path = paths[i];
    if (extract && path->is_archive_member()) {
      std::wstring file = extracted_member_copy(fs, path);
      if (!file.empty()) append_argument(line, file);
    } else {
      append_argument(line, fs->get_unique_path(path));
    }
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

std::vector<int> ex_command_t::offered_slots() {
  const config_params_t& c = *config_params_t::inst();
  std::vector<int> slots;
  for (int i = 0; i < commands_count; ++i)
    if (c.commands[i][1][0]) slots.push_back(i);
  return slots;
}

}  // namespace g_t
