// A walk of the process's address space with VirtualQuery, its allocations sorted by what made them:
// images, thread stacks, heaps, sections, other private memory, and the regions Wine makes for each
// thread of its own accord. Any thread; the walk reads other threads' stacks and thread blocks with
// ReadProcessMemory, so a thread that ends meanwhile costs nothing but its entry.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace g_t::test {

constexpr double mib = 1024.0 * 1024.0;

enum class allocation_kind_t {
  image,         // MEM_IMAGE: not counted
  thread_stack,  // the stack of a live thread (NT_TIB StackBase)
  wine_thread,   // Wine's own per-thread region (see walk_t::take)
  guarded,       // private with a guard page but no live thread's stack: fibers' stacks
  thread_blocks, // holds a live thread's TEB (Wine keeps 32 threads' blocks in one reservation)
  heap,          // holds a region or a large block of one of the process's heaps
  private_other,
  mapped,        // MEM_MAPPED: sections
};
const char* kind_name(allocation_kind_t kind);

// The regions that share one allocation base.
struct allocation_t {
  uintptr_t base = 0;
  size_t size = 0;       // reserved and committed alike
  size_t committed = 0;
  DWORD type = 0;        // MEM_PRIVATE, MEM_MAPPED or MEM_IMAGE
  int regions = 0;
  bool guard = false;           // one region is a guard page
  bool all_read_write = true;   // every region committed PAGE_READWRITE
  size_t largest_block = 0;     // of the heap blocks of 256 KiB or more in it (bytes asked for)
  allocation_kind_t kind = allocation_kind_t::private_other;
};

struct thread_info_t {
  DWORD id = 0;
  uintptr_t teb = 0;
  uintptr_t stack_allocation = 0;  // 0 when the thread block could not be read
  // The pointer-sized values of the part of the thread block Wine keeps its own thread data in
  // (GdiTebBatch, which Windows leaves to GDI).
  std::vector<uintptr_t> wine_data;
  // The program's functions nearest the start of the stack, deepest first (" < " between them).
  std::string origin;
};

struct walk_t {
  // Walks the whole user address space once.
  static walk_t take();

  std::map<uintptr_t, allocation_t> allocations;
  std::vector<thread_info_t> threads;
  // Threads of the Linux process that are no Windows thread (Mesa's, the sound client's), from
  // /proc/self/task; -1 when it cannot be read.
  int unix_threads = -1;

  size_t sum(allocation_kind_t kind) const;
  // What counts toward the limit: private and mapped allocations, without images and Wine's regions.
  size_t counted() const;
  const allocation_t* allocation_at(uintptr_t address) const;
  // Prints the breakdown: sums by kind, stacks by size, threads by origin, the largest groups of
  // other private allocations with what Linux maps there.
  void print(const char* title) const;
};

bool running_under_wine();

}  // namespace g_t::test
