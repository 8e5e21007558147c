// Listing results: zero-filled blocks of the caller's record size with an item path at their start.
// Any thread; one owner at a time.
#include <cstring>
#include <new>

#include "core/base/heap_block.h"
#include "filesys/filesys_t.h"

namespace g_t {

filesys_t::gc_result_t* filesys_t::gc_result_t::make(int record_size) {
  size_t bytes = record_size > static_cast<int>(sizeof(gc_result_t)) ? static_cast<size_t>(record_size)
                                                                    : sizeof(gc_result_t);
  void* block = heap_block::allocate(bytes);
  std::memset(block, 0, bytes);
  return new (block) gc_result_t;
}

void filesys_t::gc_result_t::free(gc_result_t* result) {
  if (!result) return;
  result->~gc_result_t();
  heap_block::release(result);
}

void filesys_t::gc_result_t::free_all(std::vector<gc_result_t*>& results) {
  for (gc_result_t* result : results) free(result);
  results.clear();
}

}  // namespace g_t
