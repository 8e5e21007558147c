// Test helpers for profile files: the documented block layout of the current ".chd" form, old-version
// images made from it, a profile with every field changed, and the fixture folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/ch_div_params.h"

namespace g_t::test {

using bytes_t = std::vector<uint8_t>;

// One block of the current layout: where it sits, the first version that has it, and the version from
// which it has its full int64 width (older files hold each value as an i32 divided by narrow_div).
struct chd_block_t {
  uint32_t offset;
  uint32_t size;  // 0 for the counted text at the end
  uint32_t from;
  uint32_t wide_from = 0;
  int64_t narrow_div = 1;
};
const std::vector<chd_block_t>& chd_blocks();

// The image an old writer of `version` made of the same profile: blocks it lacks dropped, narrow
// blocks cut to i32, the 12 extra bytes of version 56 after the matrix. Values stay as they are, so
// callers put them in the scale of that version first.
bytes_t old_chd_image(const bytes_t& current, uint32_t version);

bytes_t serialized(const ch_div_params_t& p);

// Every field differs from its default (the state words and older forms included).
ch_div_params_t changed_profile();

// "fixtures\" beside the test program.
std::wstring fixture_dir();

bytes_t to_bytes(const std::string& s);

}  // namespace g_t::test
