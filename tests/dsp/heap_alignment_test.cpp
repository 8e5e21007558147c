// Where the heap puts the 16-aligned types of the DSP when plain new gives blocks at 8 mod 16, as
// 32-bit msvcrt's malloc may (this folder's programs run on such an allocator); test thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/fir/fir_way.h"
#include "dsp/iir/lanes.h"
#include "tests/dsp/pipeline_test_support.h"

namespace {

uintptr_t mod16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16; }

TEST(heap_alignment, plain_new_here_gives_blocks_at_8_mod_16) {
  // Without this the other checks of the folder would pass on a 16-aligned heap whatever the flags.
  for (size_t size : {1, 8, 24, 4096}) {
    auto block = std::make_unique<char[]>(size);
    EXPECT_EQ(mod16(block.get()), 8u) << size << " bytes";
  }
}

TEST(heap_alignment, sixteen_aligned_types_get_16_aligned_blocks) {
  for (int i = 0; i < 4; ++i) {
    auto dsp = dsp_test::make_dsp(1);
    EXPECT_EQ(mod16(dsp.get()), 0u);
    std::vector<g_t::d2_t> lanes(3 + i);
    EXPECT_EQ(mod16(lanes.data()), 0u);
    auto pair = std::make_unique<g_t::d2_t>();
    EXPECT_EQ(mod16(pair.get()), 0u);
    std::vector<g_t::fir_work_frame_t> frames(5);
    EXPECT_EQ(mod16(frames.data()), 0u);
  }
}

}  // namespace
