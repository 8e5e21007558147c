// Shell item identifier lists (ITEMIDLIST): copies, parents, comparisons and a byte buffer. Any thread.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <memory>

namespace g_t {

// A copy in a heap block (16-byte header, items, 2-byte terminator); null for null. Free with free_idlist.
ITEMIDLIST* clone_idlist(const ITEMIDLIST* list);
// A copy without the last item; null when the list is empty or has a single item.
ITEMIDLIST* get_parent_idlist(const ITEMIDLIST* list);
void free_idlist(ITEMIDLIST* list);

// Owners of a list from clone_idlist and of one the shell allocated with the task allocator.
struct idlist_free_t {
  void operator()(ITEMIDLIST* list) const { free_idlist(list); }
};
struct co_task_free_t {
  void operator()(void* block) const { ::CoTaskMemFree(block); }
};
using idlist_ptr_t = std::unique_ptr<ITEMIDLIST, idlist_free_t>;
using co_idlist_ptr_t = std::unique_ptr<ITEMIDLIST, co_task_free_t>;

// Whether a list is null or holds no item (the desktop's own list).
inline bool is_empty_idlist(const ITEMIDLIST* list) { return !list || !list->mkid.cb; }

// Byte size of the items, without the terminator; 0 for null.
UINT idlist_size(const ITEMIDLIST* list);

// Whether two items lie in the same folder (inputs are not changed).
bool is_same_parent_idlist(const ITEMIDLIST* a, const ITEMIDLIST* b);
// The same, cutting and restoring the inputs in place.
bool is_same_parent_idlist_in_place(ITEMIDLIST* a, ITEMIDLIST* b);
// Whether `b` lies in folder `a` or is `a`; an empty or null `a` holds everything.
bool is_ancestor_idlist(const ITEMIDLIST* a, const ITEMIDLIST* b);

// The item's file-system path into a buffer of 512 characters, one trailing backslash removed
// (a drive root gives "C:"); false when the item has no file-system path.
bool get_path_from_idlist(const ITEMIDLIST* list, wchar_t* path);

// The bytes of one identifier list, inline up to 510 bytes.
class idlist_buffer_t {
 public:
  static constexpr UINT inline_capacity = 510;

  idlist_buffer_t() = default;
  explicit idlist_buffer_t(const ITEMIDLIST* list);
  idlist_buffer_t(const idlist_buffer_t& o);
  idlist_buffer_t& operator=(const idlist_buffer_t& o);
  ~idlist_buffer_t();

  // `size` bytes of items from `bytes`; null `bytes` empties the buffer, while 0 bytes from a
  // non-null pointer give the desktop's list (only the terminator), which is not empty.
  void assign(const void* bytes, UINT size);
  void append(const void* bytes, UINT size);
  void clear();
  const ITEMIDLIST* get() const { return reinterpret_cast<const ITEMIDLIST*>(ptr); }

  BYTE* ptr = nullptr;
  const ITEMIDLIST* last = nullptr;
  UINT capacity = 0;
  UINT size = 0;

 private:
  void reserve_exact(UINT bytes, bool keep);
  void set_last();
  alignas(8) BYTE buffer[inline_capacity + 2] = {};
};

}  // namespace g_t
