// The blocks exchanged with the Everything search tool: the query the client sends and the result
// list (`EVERYTHING_IPC_LISTW`) it receives, which is checked whole when it arrives and read at fixed
// offsets afterwards. Any thread; a block is read by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/bytes.h"

namespace g_t {

// A reply block as the tool sent it (cbData bytes); freed with free().
struct EVERYTHING_IPC_LISTW;

namespace everything_list {

constexpr uint32_t query_copy_data = 2;      // dwData of a query
constexpr uint32_t max_results = 20000;
constexpr uint32_t flag_match_path = 4;
constexpr uint32_t flag_regex = 8;
constexpr size_t count_offset = 20;
constexpr size_t items_offset = 28;
constexpr size_t item_size = 12;
constexpr uint32_t item_folder = 1;  // the tool's folder flag
constexpr uint32_t item_volume = 2;

// The query block: reply window (as 32 bits in both builds), request id, flags, first result 0,
// at most 20000 results, then the text with its NUL.
byte_vector_t make_query(uint32_t reply_window, uint32_t id, bool match_path, bool regex, const std::wstring& text);

// Whether `size` bytes form a whole list: the count and every item record inside, each name and
// path offset inside with a NUL before the end.
bool is_valid(const void* block, size_t size);

struct item_t {
  uint32_t flags = 0;
  std::wstring name;  // the file name
  std::wstring path;  // the folder it lies in
  bool is_folder() const { return (flags & (item_folder | item_volume)) != 0; }
};

// Reading a list that passed is_valid.
uint32_t count(const EVERYTHING_IPC_LISTW* list);
item_t item(const EVERYTHING_IPC_LISTW* list, uint32_t index);

}  // namespace everything_list

}  // namespace g_t
