// Audio device names with their kind prefix, as the main window's input and output menus show them and
// profiles store them. Any thread.
#pragma once
#include <string>

namespace g_t {

enum class input_kind_t { unknown, line_in, loopback };
enum class output_kind_t { other, wasapi_shared, wasapi_exclusive, dsound };

struct input_choice_t {
  input_kind_t kind = input_kind_t::unknown;
  std::wstring endpoint;  // the friendly name after the prefix
};
struct output_choice_t {
  output_kind_t kind = output_kind_t::other;
  std::wstring device;  // the friendly name or DirectSound description after the prefix
};

// "Line in: " or "Loopback: " + an endpoint's friendly name; prefixes compare without regard to case.
input_choice_t parse_input_name(const wchar_t* name);
// "Wasapi: " (shared), "Wasapi-E: " (exclusive) or "DirectSound: " + a device name; prefixes compare without
// regard to case. Any other name is `other`.
output_choice_t parse_output_name(const std::wstring& name);

inline bool is_wasapi(output_kind_t k) { return k == output_kind_t::wasapi_shared || k == output_kind_t::wasapi_exclusive; }

// Endpoint friendly names compare without regard to case.
bool same_endpoint_name(const std::wstring& a, const std::wstring& b);

}  // namespace g_t
