// Widening of decoded pictures to rows of 32-bit pixels (blue, green, red, alpha), the form every
// thumbnail and viewer page is kept in. Pure; any thread.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace g_t::picture {

// Bytes of a row of `width` pixels of `bits` bits, padded to a multiple of 4; 0 for a width or
// depth that is not positive.
uint64_t padded_stride(int width, int bits);

// Bytes of a `width` x `height` picture of 32-bit pixels; 0 when a side is not positive or the
// picture would not fit an int (the page-file regions are sized by int).
uint64_t bytes_32bit(int width, int height);

}  // namespace g_t::picture
