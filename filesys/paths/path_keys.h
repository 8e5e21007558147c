// Hash keys over item paths for the hash maps of the playlist merge and the panes: by path text
// without regard to case, or by path text and last item id. The keys point into the paths they were
// made from, which must outlive them. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "filesys/paths/path_t.h"

namespace g_t {

struct path_key_t {
  explicit path_key_t(const wchar_t* text);
  bool operator==(const path_key_t& o) const;

  const wchar_t* text;
  uint32_t hash;  // sum of (lower-cased character & 0xFF) << (index & 3)

  struct hasher_t {
    size_t operator()(const path_key_t& k) const { return k.hash; }
  };
};

struct path_idl_key_t {
  // Parses a search result first, so that its last item id is known.
  explicit path_idl_key_t(path_t* path);
  bool operator==(const path_idl_key_t& o) const;

  const path_t* path;
  uint32_t hash;               // sum of the lower-cased characters of the path text
  const ITEMIDLIST* last_id;   // null when the path has no identifier list

  struct hasher_t {
    size_t operator()(const path_idl_key_t& k) const { return k.hash; }
  };
};

}  // namespace g_t
