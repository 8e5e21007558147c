// Byte vectors for files and pipes: appending raw and little-endian values, and a bounded reading
// cursor over received bytes. No state is shared; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace g_t {

using byte_vector_t = std::vector<uint8_t>;

// Grows `out` by `count` bytes and copies `bytes` to its end.
void append_bytes(byte_vector_t& out, const void* bytes, size_t count);
void append_u32(byte_vector_t& out, uint32_t value);
// A u32 count of UTF-16 units (the terminator not counted), the units, then one 0 unit.
void append_text(byte_vector_t& out, const std::wstring& text);
// The state files' form: a u32 byte count that includes the terminator (2 x length + 2), the units,
// then one 0 unit.
void append_sized_text(byte_vector_t& out, const wchar_t* text, size_t length);

// Reads blocks in order from bytes that came from outside. A block that does not fit before the end
// ends the reading: it and every later block are left unread, so a cut input never lends the bytes of
// one field to another.
class byte_reader_t {
 public:
  byte_reader_t(const void* bytes, size_t length) : bytes_(static_cast<const uint8_t*>(bytes)), length_(length) {}

  // Copies `count` bytes into `out` and advances; false (nothing copied) once the input is used up.
  bool read(void* out, size_t count);
  // Steps over `count` bytes under the same rule.
  bool skip(size_t count);
  template <class T>
  bool read_value(T& out) {
    return read(&out, sizeof out);
  }
  // The form of append_text. `out` becomes the text up to its first 0 unit; false when the count or
  // any of its units is missing (then `out` is left alone).
  bool read_text(std::wstring& out);
  // The form of append_sized_text: `out` becomes the units before the first 0 unit within the counted
  // bytes (all of them when there is none; an odd last byte is no unit). False when the count or its
  // bytes are missing (then `out` is left alone).
  bool read_sized_text(std::wstring& out);

  size_t remaining() const { return cut_ ? 0 : length_ - pos_; }
  const uint8_t* rest() const { return bytes_ + pos_; }
  bool cut() const { return cut_; }

 private:
  bool take(size_t count);

  const uint8_t* bytes_;
  size_t length_;
  size_t pos_ = 0;
  bool cut_ = false;
};

}  // namespace g_t
