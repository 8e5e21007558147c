// Audio device names with their kind prefix. Any thread.
#include "ch_div/engine/device_names.h"

#include <windows.h>

namespace g_t {

namespace {

// The rest of `name` after `prefix` (compared without regard to case), or false.
bool after_prefix(const std::wstring& name, const wchar_t* prefix, std::wstring& rest) {
  const size_t n = wcslen(prefix);
  if (name.size() < n) return false;
  // The length test above makes sure n characters are there to compare. `rest` is written only on
  // a match, so a failed try leaves the caller's field empty for the next prefix.
  if (::CompareStringOrdinal(name.c_str(), int(n), prefix, int(n), TRUE) != CSTR_EQUAL) return false;
  rest = name.substr(n);
  return true;
}

}  // namespace

input_choice_t parse_input_name(const wchar_t* name) {
  input_choice_t c;
  // A null name becomes an empty string, which is shorter than both prefixes, so the kind stays
  // `unknown`.
  const std::wstring n = name ? name : L"";
  if (after_prefix(n, L"Line in: ", c.endpoint)) c.kind = input_kind_t::line_in;
  else if (after_prefix(n, L"Loopback: ", c.endpoint)) c.kind = input_kind_t::loopback;
  return c;
}

output_choice_t parse_output_name(const std::wstring& name) {
  output_choice_t c;
  // "Wasapi: " and "Wasapi-E: " already differ at their seventh character, so neither can match
  // the other's names and the order of the tests is free.
  if (after_prefix(name, L"Wasapi: ", c.device)) c.kind = output_kind_t::wasapi_shared;
  else if (after_prefix(name, L"Wasapi-E: ", c.device)) c.kind = output_kind_t::wasapi_exclusive;
  else if (after_prefix(name, L"DirectSound: ", c.device)) c.kind = output_kind_t::dsound;
  return c;
}

bool same_endpoint_name(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace g_t
