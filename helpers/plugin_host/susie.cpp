// Shared pieces of the adapters. Request thread only.
#include "helpers/plugin_host/susie.h"

#include <algorithm>
#include <cstring>

namespace g_t {

int store_plugin_text(const char* text, char* buffer, int length) {
  if (!buffer || length <= 0) return 0;
  // Cut to fit rather than fail: a short buffer gets as much of the text as it holds.
  size_t n = std::min(std::strlen(text), static_cast<size_t>(length) - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return static_cast<int>(n + 1);
}

}  // namespace g_t
