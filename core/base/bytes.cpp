// Byte vectors for files and pipes.
#include "core/base/bytes.h"

#include <cstring>

namespace g_t {

void append_bytes(byte_vector_t& out, const void* bytes, size_t count) {
  size_t at = out.size();
  out.resize(at + count);
  if (count) std::memcpy(out.data() + at, bytes, count);
}

void append_u32(byte_vector_t& out, uint32_t value) { append_bytes(out, &value, sizeof value); }

void append_text(byte_vector_t& out, const std::wstring& text) {
  static_assert(sizeof(wchar_t) == 2, "texts travel as UTF-16");
  append_u32(out, static_cast<uint32_t>(text.size()));
  append_bytes(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

void append_sized_text(byte_vector_t& out, const wchar_t* text, size_t length) {
  static_assert(sizeof(wchar_t) == 2, "texts travel as UTF-16");
  append_u32(out, static_cast<uint32_t>(2 * (length + 1)));
  append_bytes(out, text, length * sizeof(wchar_t));
  append_bytes(out, L"", sizeof(wchar_t));
}

bool byte_reader_t::take(size_t count) {
  if (cut_ || count > length_ - pos_) {
    cut_ = true;
    return false;
  }
  return true;
}

bool byte_reader_t::read(void* out, size_t count) {
  if (!take(count)) return false;
  if (count) std::memcpy(out, bytes_ + pos_, count);
  pos_ += count;
  return true;
}

bool byte_reader_t::skip(size_t count) {
  if (!take(count)) return false;
  pos_ += count;
  return true;
}

bool byte_reader_t::read_text(std::wstring& out) {
  uint32_t units = 0;
  if (!read_value(units)) return false;
  // In 64 bits: a count near 2^32 must not wrap into a small size.
  uint64_t size = uint64_t(units) * sizeof(wchar_t) + sizeof(wchar_t);
  if (size > remaining()) {
    cut_ = true;
    return false;
  }
  const wchar_t* first = reinterpret_cast<const wchar_t*>(bytes_ + pos_);
  size_t n = 0;
  for (; n < units; ++n) {
    wchar_t unit;
    std::memcpy(&unit, first + n, sizeof unit);
    if (unit == 0) break;
  }
  out.resize(n);
  if (n) std::memcpy(out.data(), first, n * sizeof(wchar_t));
  pos_ += static_cast<size_t>(size);
  return true;
}

bool byte_reader_t::read_sized_text(std::wstring& out) {
  uint32_t bytes = 0;
  if (!read_value(bytes)) return false;
  if (bytes > remaining()) {
    cut_ = true;
    return false;
  }
  const uint8_t* first = bytes_ + pos_;
  size_t n = 0;
  for (; n < bytes / sizeof(wchar_t); ++n) {
    wchar_t unit;
    std::memcpy(&unit, first + n * sizeof(wchar_t), sizeof unit);
    if (unit == 0) break;
  }
  out.resize(n);
  if (n) std::memcpy(out.data(), first, n * sizeof(wchar_t));
  pos_ += bytes;
  return true;
}

}  // namespace g_t
