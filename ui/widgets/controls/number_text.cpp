// Typed-number parsing and mantissa formatting of the number fields. Any thread.
#include "ui/widgets/controls/number_text.h"

#include <algorithm>
#include <limits>

namespace g_t {

namespace {
// Converts between typed text and decimal mantissas, and scales mantissas by powers of ten. A
// mantissa does not carry its places, so they come as an argument: 1250 with 2 places is 12.50.
// Nothing wraps on overflow: parsing refuses the text, and the arithmetic helpers stop at the end
// of the 64-bit range.
constexpr int64_t int64_max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64_min = std::numeric_limits<int64_t>::min();
}  // namespace

bool parse_typed_number(const wchar_t* text, int decimals, bool allow_minus, int64_t* out) {
  const wchar_t* p = text;
  bool negative = false;
  if (allow_minus && *p == L'-') {
    negative = true;
    ++p;
  }
  int64_t n = 0;
  int fraction = -1;  // digits after the point; -1 before it
  for (; *p; ++p) {
    if (*p == L'.') {
      if (fraction >= 0) return false;
      fraction = 0;
      continue;
    }
    if (*p < L'0' || *p > L'9') return false;
    if (__builtin_mul_overflow(n, int64_t{10}, &n) || __builtin_add_overflow(n, int64_t{*p - L'0'}, &n)) return false;
    if (fraction >= 0) ++fraction;
  }
  // The digits were read as one integer and are now brought to the field's places: with 2 places
  // "1.2" goes from 12 to 120, and "1.259" from 1259 to 125.
  for (int places = std::max(fraction, 0); places < decimals; ++places)
    if (__builtin_mul_overflow(n, int64_t{10}, &n)) return false;
  for (int places = std::max(fraction, 0); places > decimals; --places) n /= 10;
  *out = negative ? -n : n;
  return true;
}

std::wstring format_number(int64_t v, int decimals) {
  // Negated as unsigned, because -v would overflow for the smallest 64-bit value.
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::wstring digits = std::to_wstring(magnitude);
  if (decimals > 0) {
    // Pads up to one digit before the point: 5 with 2 decimals becomes "005", then "0.05".
    if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), L'0');
    digits.insert(digits.size() - decimals, 1, L'.');
  }
  return v < 0 ? L"-" + digits : digits;
}

int64_t pow10_saturated(int n) {
  int64_t r = 1;
  for (int i = 0; i < n; ++i)
    if (__builtin_mul_overflow(r, int64_t{10}, &r)) return int64_max;
  return r;
}

int64_t add_saturated(int64_t a, int64_t b) {
  int64_t r;
  // A sum overflows only when both signs agree, so the sign of b gives the direction.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? int64_max : int64_min;
  return r;
}

// Positive n adds places and negative n cuts them towards zero: 1000 by 2 gives 100000, -1259 by
// -1 gives -125.
int64_t rescale(int64_t v, int n) {
  if (n <= 0) {
    for (int i = 0; i < -n && v != 0; ++i) v /= 10;
    return v;
  }
  const bool negative = v < 0;
  for (int i = 0; i < n; ++i)
    if (__builtin_mul_overflow(v, int64_t{10}, &v)) return negative ? int64_min : int64_max;
  return v;
}

}  // namespace g_t
