// Texts of file sizes, times and parent folders shared by the file list's report cells, status bar and
// tool tips. Any thread.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace g_t {

struct path_t;

// "12 GB", "3 MB", "4 KB" or "512  B" (two blanks, so the unit column lines up); truncating.
void format_file_size(wchar_t* out, size_t out_size, int64_t size);
// "yy/mm/dd hh:mm" in local time; empty for a zero time.
void format_file_time(wchar_t* out, size_t out_size, FILETIME t);
// The path text before its last backslash (a search hit's real path for results of a saved search);
// empty without one. `out` has room for 512 characters.
void format_parent_folder(path_t* path, wchar_t* out);

}  // namespace g_t
