// Natural name order through the shell's logical comparison, and the common prefix a sort skips.
#include "core/threads/natural_compare.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>

namespace g_t {

int natural_compare(const wchar_t* a, const wchar_t* b) { return ::StrCmpLogicalW(a, b); }

common_prefix_t::common_prefix_t(const wchar_t* first)
    : first_(first), length_(static_cast<int>(std::wcslen(first))) {}

void common_prefix_t::add(const wchar_t* name) {
  for (int i = 0; i < length_; ++i) {
    if (first_[i] != name[i]) {
      length_ = i;
      all_equal_ = false;
      return;
    }
  }
  if (name[length_] != first_[length_]) all_equal_ = false;  // differs at or beyond the prefix
}

namespace {
bool is_digit(wchar_t c) {
  WORD type = 0;
  return ::GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_DIGIT);
}
}  // namespace

int common_prefix_t::length() const {
  int n = length_;
  while (n > 0 && is_digit(first_[n - 1])) --n;
  return n;
}

}  // namespace g_t
