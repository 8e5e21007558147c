// Heap blocks with a 16-byte zeroed header in front of the payload, shared by the inline-buffer
// string and the identifier-list buffer. Any thread.
#pragma once
#include <cstddef>

namespace g_t::heap_block {

constexpr size_t header_size = 16;

// Payload of a new block of `bytes` payload bytes; the header is zero-filled.
void* allocate(size_t bytes);
// Frees a block given its payload pointer. A header holding a shared count drops one reference.
void release(void* payload);

}  // namespace g_t::heap_block
