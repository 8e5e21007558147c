// Inline-buffer wide string: strings of up to 127 characters need no allocation.
#include "core/base/path_wstring.h"

#include <cstring>
#include <cwchar>

#include "core/base/heap_block.h"

namespace g_t {

path_wstring_t::path_wstring_t() : ptr(buffer), capacity(inline_capacity), length(0) {
  std::memset(buffer, 0, sizeof buffer);
}

path_wstring_t::path_wstring_t(const wchar_t* s) : path_wstring_t() { assign(s); }
path_wstring_t::path_wstring_t(const wchar_t* s, size_t n) : path_wstring_t() { assign(s, n); }
path_wstring_t::path_wstring_t(const path_wstring_t& o) : path_wstring_t() { assign(o.ptr, o.length); }

path_wstring_t& path_wstring_t::operator=(const path_wstring_t& o) {
  if (this != &o) assign(o.ptr, o.length);
  return *this;
}

path_wstring_t::~path_wstring_t() { release_block(); }

void path_wstring_t::release_block() {
  if (ptr != buffer) heap_block::release(ptr);
  ptr = buffer;
  capacity = inline_capacity;
}

void path_wstring_t::take_block(size_t n) {
  auto* block = static_cast<wchar_t*>(heap_block::allocate((n + 1) * sizeof(wchar_t) + 2));
  release_block();
  ptr = block;
  capacity = n;
}

void path_wstring_t::assign(const wchar_t* s) { assign(s, s ? std::wcslen(s) : 0); }

void path_wstring_t::assign(const wchar_t* s, size_t n) {
  if (!s) n = 0;
  if (n > capacity) {
    // Copy first: `s` may point into our own buffer.
    path_wstring_t tmp;
    tmp.take_block(n);
    std::wmemcpy(tmp.ptr, s, n);
    release_block();
    ptr = tmp.ptr;
    capacity = tmp.capacity;
    tmp.ptr = tmp.buffer;
  } else if (n) {
    std::wmemmove(ptr, s, n);
  }
  length = n;
  ptr[length] = 0;
}

void path_wstring_t::append(const wchar_t* s) { append(s, s ? std::wcslen(s) : 0); }

void path_wstring_t::append(const wchar_t* s, size_t n) {
  if (!s || !n) return;
  size_t total = length + n;
  if (total <= capacity) {
    std::wmemmove(ptr + length, s, n);
  } else {
    path_wstring_t tmp;
    tmp.take_block(total);
    std::wmemcpy(tmp.ptr, ptr, length);
    std::wmemcpy(tmp.ptr + length, s, n);
    release_block();
    ptr = tmp.ptr;
    capacity = tmp.capacity;
    tmp.ptr = tmp.buffer;
  }
  length = total;
  ptr[length] = 0;
}

void path_wstring_t::clear() {
  release_block();
  length = 0;
  ptr[0] = 0;
}

}  // namespace g_t
