// Building the search tool's query blocks and checking and reading its result lists. Any thread.
#include "filesys/search/everything_list.h"

#include <cstring>
#include <vector>

namespace g_t::everything_list {

namespace {

uint32_t u32_at(const uint8_t* block, size_t offset) {
  uint32_t value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// For each byte offset, whether a UTF-16 text starting there ends with a NUL inside the block. Worked
// out once per block, so that many items naming long texts cost no more than the block's size; the
// tool may place a text at any byte.
std::vector<uint8_t> terminated_texts(const uint8_t* block, size_t size) {
  std::vector<uint8_t> terminated(size, 0);
  for (size_t at = size > 0 ? size - 1 : 0; at-- > 0;)  // from the last whole unit down
    terminated[at] = (block[at] == 0 && block[at + 1] == 0) || (at + 2 < size && terminated[at + 2]);
  return terminated;
}

std::wstring text_at(const uint8_t* block, uint32_t offset) {
  std::wstring out;
  for (size_t at = offset;; at += 2) {
    uint16_t unit;
    std::memcpy(&unit, block + at, 2);
    if (!unit) return out;
    out += static_cast<wchar_t>(unit);
  }
}

const uint8_t* bytes_of(const EVERYTHING_IPC_LISTW* list) { return reinterpret_cast<const uint8_t*>(list); }

}  // namespace

byte_vector_t make_query(uint32_t reply_window, uint32_t id, bool match_path, bool regex, const std::wstring& text) {
  byte_vector_t out;
  out.reserve(20 + 2 * (text.size() + 1));
  append_u32(out, reply_window);
  append_u32(out, id);
  append_u32(out, (match_path ? flag_match_path : 0) | (regex ? flag_regex : 0));
  append_u32(out, 0);
  append_u32(out, max_results);
  for (wchar_t c : text) {
    uint16_t unit = static_cast<uint16_t>(c);
    append_bytes(out, &unit, 2);
  }
  uint16_t nul = 0;
  append_bytes(out, &nul, 2);
  return out;
}

bool is_valid(const void* data, size_t size) {
  const auto* block = static_cast<const uint8_t*>(data);
  if (!block || size < items_offset) return false;
  const uint64_t n = u32_at(block, count_offset);
  if (items_offset + item_size * n > size) return false;
  if (!n) return true;
  std::vector<uint8_t> terminated = terminated_texts(block, size);
  for (uint64_t i = 0; i < n; ++i) {
    size_t record = items_offset + item_size * static_cast<size_t>(i);
    for (size_t field : {size_t{4}, size_t{8}}) {
      uint32_t offset = u32_at(block, record + field);
      if (offset >= size || !terminated[offset]) return false;
    }
  }
  return true;
}

uint32_t count(const EVERYTHING_IPC_LISTW* list) { return u32_at(bytes_of(list), count_offset); }

item_t item(const EVERYTHING_IPC_LISTW* list, uint32_t index) {
  const uint8_t* block = bytes_of(list);
  size_t record = items_offset + item_size * index;
  item_t out;
  out.flags = u32_at(block, record);
  out.name = text_at(block, u32_at(block, record + 4));
  out.path = text_at(block, u32_at(block, record + 8));
  return out;
}

}  // namespace g_t::everything_list
