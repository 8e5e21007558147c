// Unique temporary files in "velkin_player\" under the system's temporary folder. Any thread.
#pragma once
#include <windows.h>

#include <string>

namespace g_t {

// Creates a new empty file "<name>[n].<ext>" (n = 0, 1, ...) in `folder` and returns its handle and
// path. Stops at the first error other than "the file exists": INVALID_HANDLE_VALUE, empty `path`.
HANDLE make_temp_file_in(const std::wstring& folder, const wchar_t* name, std::wstring& path);

// The program's temporary folder "velkin_player\" under the system's temporary path, with a trailing
// backslash (created when missing).
const std::wstring& get_temp_folder();

// The same in the program's temporary folder (created when missing).
HANDLE make_temp_file(const wchar_t* name, std::wstring& path);

}  // namespace g_t
