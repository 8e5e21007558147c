// Temporary files for extracted archive members: "velkin_player\" + "<base>[n].<ext>" under the
// system's temporary folder. The host never deletes them. Request thread.
#pragma once
#include <windows.h>

#include <string>

namespace g_t {

// The file name a member name may safely become there: no folder parts, no stream or device names,
// no characters that files cannot have, no trailing dots or spaces, bounded length.
std::string safe_member_file_name(const char* name);

// Creates the next free "<base>[n].<ext>" file for the member name (ANSI); its handle, with `path`
// set to its ANSI path, or INVALID_HANDLE_VALUE.
HANDLE create_temp_file(const char* name, std::string& path);

// Creates the file and writes the member's bytes into it; false (and no file left) on any failure.
bool write_member_file(const char* name, const void* bytes, size_t size, std::string& path);

}  // namespace g_t
