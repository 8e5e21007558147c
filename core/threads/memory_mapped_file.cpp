// Page-file-backed sections carved into regions under the program-wide lock; mapping takes no lock.
#include "core/threads/memory_mapped_file.h"

#include <algorithm>
#include <cstdint>

#include "core/base/cs.h"
#include "core/base/trace.h"

namespace g_t {
namespace {

int64_t granularity() {
  static const int64_t g = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return static_cast<int64_t>(info.dwAllocationGranularity);
  }();
  return g;
}

int64_t round_up(int64_t size) {
  int64_t g = granularity();
  return size - 1 - (size - 1) % g + g;
}

}  // namespace

mmf_resource_t memory_mapped_file_t::entry_t::alloc(int size) {
  int64_t n = round_up(size);
  if (static_cast<int64_t>(used) + n > INT32_MAX) return {};
  // The section's end is where a mapping stops fitting.
  void* probe = ::MapViewOfFile(handle, FILE_MAP_WRITE, 0, static_cast<DWORD>(used), static_cast<SIZE_T>(n));
  if (!probe) return {};
  ::UnmapViewOfFile(probe);
  ++count;
  mmf_resource_t res;
  res.entry = this;
  res.offset = used;
  res.size = static_cast<int>(n);
  used += static_cast<int>(n);
  return res;
}

void memory_mapped_file_t::entry_t::release() {
  if (--count > 0) return;
  owner->entries.remove(this);
  ::CloseHandle(handle);
  delete this;
}

memory_mapped_file_t& memory_mapped_file_t::inst() {
  static memory_mapped_file_t mmf;
  return mmf;
}

memory_mapped_file_t::memory_mapped_file_t() : lock(cs_t::inst()) {}

memory_mapped_file_t::~memory_mapped_file_t() {
  lock_t guard(lock);
  for (entry_t* e : entries) {
    ::CloseHandle(e->handle);
    delete e;
  }
  entries.clear();
}

mmf_resource_t memory_mapped_file_t::alloc(int size) {
  TRACE_ENTER();
  if (size <= 0) return {};
  lock_t guard(lock);
  if (!entries.empty()) {
    mmf_resource_t res = entries.back()->alloc(size);
    if (res.entry) return res;
  }

  // A 2 GiB section rounded from the largest request still fits the 32-bit size.
  DWORD section_size = static_cast<DWORD>(round_up(std::max(size, min_section_size)));
  // A full paging file, or in a 32-bit process no room for the view: the caller gets no pixels (the viewer
  // marks the page as failed) instead of the program ending.
  // INVALID_HANDLE_VALUE, not null, asks for a section in the paging file: that is the documented form,
  // whatever a system makes of a null file handle.
  HANDLE handle =
      ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, section_size, nullptr);
  if (!handle) return {};
  auto* e = new entry_t;
  e->owner = this;
  e->handle = handle;
  mmf_resource_t res = e->alloc(size);
  if (res.entry) {
    entries.push_back(e);
  } else {
    ::CloseHandle(e->handle);
    delete e;
  }
  return res;
}

void memory_mapped_file_t::release(mmf_resource_t res) {
  if (!res.entry) return;
  lock_t guard(lock);
  res.entry->release();
}

void mmf_resource_t::release() {
  if (!entry) return;
  entry->owner->release(*this);
  *this = {};
}

void* mmf_resource_t::map() {
  if (!entry) return nullptr;
  view = ::MapViewOfFile(entry->handle, FILE_MAP_WRITE, 0, static_cast<DWORD>(offset), static_cast<SIZE_T>(size));
  return view;
}

void mmf_resource_t::unmap() {
  if (view) ::UnmapViewOfFile(view);
  view = nullptr;
}

mmf_resource_t::mapper_t::mapper_t(mmf_resource_t* res) : res(res), view(res->map()) {}

mmf_resource_t::mapper_t::~mapper_t() {
  if (res->entry && view) res->unmap();
}

}  // namespace g_t
