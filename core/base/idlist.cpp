// Identifier-list helpers over the shell's list layout (each item: u16 size, then its bytes; u16 0 ends).
#include "core/base/idlist.h"

#include <cstring>
#include <vector>

#include "core/base/heap_block.h"

namespace g_t {

UINT idlist_size(const ITEMIDLIST* list) { return list ? ::ILGetSize(list) - 2 : 0; }

ITEMIDLIST* clone_idlist(const ITEMIDLIST* list) {
  if (!list) return nullptr;
  UINT n = idlist_size(list);
  auto* copy = static_cast<BYTE*>(heap_block::allocate(n + 2));
  std::memcpy(copy, list, n);
  copy[n] = copy[n + 1] = 0;
  return reinterpret_cast<ITEMIDLIST*>(copy);
}

void free_idlist(ITEMIDLIST* list) { heap_block::release(list); }

ITEMIDLIST* get_parent_idlist(const ITEMIDLIST* list) {
  if (!list || list->mkid.cb == 0) return nullptr;
  const ITEMIDLIST* last = ::ILFindLastID(list);
  if (last == list) return nullptr;
  UINT n = static_cast<UINT>(reinterpret_cast<const BYTE*>(last) - reinterpret_cast<const BYTE*>(list));
  auto* copy = static_cast<BYTE*>(heap_block::allocate(n + 2));
  std::memcpy(copy, list, n);
  copy[n] = copy[n + 1] = 0;
  return reinterpret_cast<ITEMIDLIST*>(copy);
}

namespace {

// Byte length of everything before the last item.
UINT parent_bytes(const ITEMIDLIST* list) {
  const ITEMIDLIST* last = ::ILFindLastID(list);
  return static_cast<UINT>(reinterpret_cast<const BYTE*>(last) - reinterpret_cast<const BYTE*>(list));
}

bool parents_equal(const ITEMIDLIST* a, UINT pa, const ITEMIDLIST* b, UINT pb) {
  if (pa == 0 || pb == 0) return pa == pb;  // items directly under the desktop
  // Compare copies of the parents (terminated), so the inputs stay unchanged.
  auto copy = [](const ITEMIDLIST* l, UINT n, std::vector<BYTE>& heap, BYTE* stack) -> ITEMIDLIST* {
    BYTE* dst = n + 2 <= 1000 ? stack : (heap.resize(n + 2), heap.data());
    std::memcpy(dst, l, n);
    dst[n] = dst[n + 1] = 0;
    return reinterpret_cast<ITEMIDLIST*>(dst);
  };
  alignas(8) BYTE sa[1000], sb[1000];
  std::vector<BYTE> ha, hb;
  return ::ILIsEqual(copy(a, pa, ha, sa), copy(b, pb, hb, sb)) != FALSE;
}

}  // namespace

bool is_same_parent_idlist(const ITEMIDLIST* a, const ITEMIDLIST* b) {
  if (!a || !b) return !a && !b;
  return parents_equal(a, parent_bytes(a), b, parent_bytes(b));
}

bool is_same_parent_idlist_in_place(ITEMIDLIST* a, ITEMIDLIST* b) {
  if (!a || !b) return !a && !b;
  UINT pa = parent_bytes(a), pb = parent_bytes(b);
  if (pa == 0 || pb == 0) return pa == pb;
  auto* la = reinterpret_cast<ITEMIDLIST*>(reinterpret_cast<BYTE*>(a) + pa);
  auto* lb = reinterpret_cast<ITEMIDLIST*>(reinterpret_cast<BYTE*>(b) + pb);
  USHORT ca = la->mkid.cb, cb = lb->mkid.cb;
  la->mkid.cb = 0;
  lb->mkid.cb = 0;
  bool same = ::ILIsEqual(a, b) != FALSE;
  la->mkid.cb = ca;
  lb->mkid.cb = cb;
  return same;
}

bool is_ancestor_idlist(const ITEMIDLIST* a, const ITEMIDLIST* b) {
  UINT na = idlist_size(a);
  if (na == 0) return true;
  UINT nb = idlist_size(b);
  if (nb == 0 || na > nb) return false;
  std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(b), reinterpret_cast<const BYTE*>(b) + na);
  // Cutting inside an item would not give a list: only item boundaries can match.
  UINT at = 0;
  while (at < na) {
    USHORT cb;
    std::memcpy(&cb, copy.data() + at, 2);
    if (cb == 0) return false;
    at += cb;
  }
  if (at != na) return false;
  copy.push_back(0);
  copy.push_back(0);
  return ::ILIsEqual(a, reinterpret_cast<ITEMIDLIST*>(copy.data())) != FALSE;
}

bool get_path_from_idlist(const ITEMIDLIST* list, wchar_t* path) {
  path[0] = 0;
  if (!list || !::SHGetPathFromIDListEx(list, path, 512, GPFIDL_DEFAULT)) return false;
  size_t n = wcslen(path);
  if (n && path[n - 1] == L'\\') path[n - 1] = 0;
  return true;
}

idlist_buffer_t::idlist_buffer_t(const ITEMIDLIST* list) {
  if (list) assign(list, idlist_size(list));
}

idlist_buffer_t::idlist_buffer_t(const idlist_buffer_t& o) : idlist_buffer_t(o.get()) {}

idlist_buffer_t& idlist_buffer_t::operator=(const idlist_buffer_t& o) {
  if (this != &o) assign(o.ptr, o.size);
  return *this;
}

idlist_buffer_t::~idlist_buffer_t() { clear(); }

void idlist_buffer_t::reserve_exact(UINT bytes, bool keep) {
  if (ptr && bytes <= capacity) return;
  if (bytes <= inline_capacity && (!ptr || ptr == buffer)) {
    ptr = buffer;
    capacity = inline_capacity;
    return;
  }
  auto* block = static_cast<BYTE*>(heap_block::allocate(bytes + 2));
  if (keep && ptr) std::memcpy(block, ptr, size);
  if (ptr && ptr != buffer) heap_block::release(ptr);
  ptr = block;
  capacity = bytes;
}

void idlist_buffer_t::set_last() {
  last = ptr ? ::ILFindLastID(reinterpret_cast<const ITEMIDLIST*>(ptr)) : nullptr;
}

void idlist_buffer_t::assign(const void* bytes, UINT n) {
  if (!bytes) {
    clear();
    return;
  }
  if (ptr && bytes >= static_cast<const void*>(ptr) && bytes < static_cast<const void*>(ptr + capacity + 2)) {
    idlist_buffer_t tmp;  // assigning from our own bytes
    tmp.assign(bytes, n);
    *this = tmp;
    return;
  }
  reserve_exact(n, false);
  std::memcpy(ptr, bytes, n);
  size = n;
  ptr[n] = ptr[n + 1] = 0;
  set_last();
}

void idlist_buffer_t::append(const void* bytes, UINT n) {
  if (!bytes || !n) return;
  if (!ptr) {
    assign(bytes, n);
    return;
  }
  std::vector<BYTE> src(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + n);
  reserve_exact(size + n, true);
  std::memcpy(ptr + size, src.data(), n);
  size += n;
  ptr[size] = ptr[size + 1] = 0;
  set_last();
}

void idlist_buffer_t::clear() {
  if (ptr && ptr != buffer) heap_block::release(ptr);
  ptr = nullptr;
  last = nullptr;
  capacity = 0;
  size = 0;
}

}  // namespace g_t
