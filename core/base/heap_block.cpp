// Heap blocks with a 16-byte header; the header may point at a count shared by several blocks.
#include "core/base/heap_block.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace g_t::heap_block {

void* allocate(size_t bytes) {
  auto* block = static_cast<unsigned char*>(std::malloc(header_size + bytes));
  if (!block) throw std::bad_alloc();
  std::memset(block, 0, header_size);
  return block + header_size;
}

void release(void* payload) {
  if (!payload) return;
  auto* block = static_cast<unsigned char*>(payload) - header_size;
  LONG* shared = nullptr;
  std::memcpy(&shared, block, sizeof shared);
  if (shared && ::InterlockedDecrement(shared) != 0) return;
  std::free(block);
}

}  // namespace g_t::heap_block
