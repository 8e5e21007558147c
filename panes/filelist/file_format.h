// Texts of file sizes shared by the file list's report cells, status bar and tool tips. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>

namespace g_t {

// "12 GB", "3 MB", "4 KB" or "512  B" (two blanks, so the unit column lines up); truncating.
void format_file_size(wchar_t* out, size_t out_size, int64_t size);

}  // namespace g_t
