// Text of the number fields: reading a typed number and writing a mantissa with its decimal point, and
// 64-bit arithmetic that saturates instead of wrapping. Any thread.
#pragma once
#include <cstdint>
#include <string>

namespace g_t {

// Reads digits with at most one '.', after a leading '-' when `allow_minus`, scaled to `decimals` places
// (extra places are cut off). False for any other character, a second point, or a number that does not
// fit in 64 bits as typed or once scaled: such text is not a number.
bool parse_typed_number(const wchar_t* text, int decimals, bool allow_minus, int64_t* out);

// The edit text of mantissa `v`: its digits with a point before the last `decimals` of them, and at
// least one digit before the point.
std::wstring format_number(int64_t v, int decimals);

// 10^n for n >= 0, saturating at the largest 64-bit value.
int64_t pow10_saturated(int n);
// a + b, saturating at the ends of the 64-bit range.
int64_t add_saturated(int64_t a, int64_t b);
// `v` brought n places up (times 10^n, saturating at the end of the range on v's side) or, for n <= 0,
// down (divided, truncating).
int64_t rescale(int64_t v, int n);

}  // namespace g_t
