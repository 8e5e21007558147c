// Where profile files live and which profile names may become file names. Any thread.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/ch_div_params.h"

namespace g_t {

// The "ch_div" folder of the per-user folder, with a trailing backslash (not created here).
std::wstring ch_div_dir();

// A name that stays a single file name inside the folder: no path separator, drive or other character
// Windows refuses in file names, not "." or "..", and not a device name such as "CON" or "LPT1".
bool is_valid_profile_name(const std::wstring& name);

// Every profile of the ".chd" files in `dir` (with a trailing backslash) that loads, in the order the
// folder lists them; files that do not load are left out.
std::vector<std::unique_ptr<ch_div_params_t>> load_profiles(const std::wstring& dir);

// Far beyond any real profile (a few kilobytes); a larger file is not read.
constexpr size_t max_chd_file_size = size_t(1) << 20;

}  // namespace g_t
