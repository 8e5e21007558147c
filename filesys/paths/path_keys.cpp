// Hash keys over item paths. Any thread.
#include "filesys/paths/path_keys.h"

#include <cstring>
#include <cwctype>

namespace g_t {

namespace {

// Compares texts through towlower, and both key types build their equality on it. Their
// constructors hash lower-cased characters once, so texts differing only in case land in the same
// bucket, and operator== settles collisions.
bool same_text_without_case(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    if (std::towlower(*a) != std::towlower(*b)) return false;
    if (!*a) return true;
  }
}

}  // namespace

path_key_t::path_key_t(const wchar_t* t) : text(t), hash(0) {
  // For "AB" this is 97 + (98 << 1) = 293, the same as for "ab".
  for (uint32_t i = 0; t[i]; ++i) hash += (static_cast<uint32_t>(std::towlower(t[i])) & 0xFF) << (i & 3);
}

bool path_key_t::operator==(const path_key_t& o) const { return same_text_without_case(text, o.text); }

path_idl_key_t::path_idl_key_t(path_t* p) : path(p), hash(0), last_id(nullptr) {
  p->everything_parse();
  for (const wchar_t* c = p->path.c_str(); *c; ++c) hash += static_cast<uint16_t>(std::towlower(*c));
  last_id = p->idl.last;
}

bool path_idl_key_t::operator==(const path_idl_key_t& o) const {
  if (!same_text_without_case(path->path.c_str(), o.path->path.c_str())) return false;
  // Two keys without an id match; one with and one without do not.
  if (!last_id || !o.last_id) return last_id == o.last_id;
  return last_id->mkid.cb == o.last_id->mkid.cb && std::memcmp(last_id, o.last_id, last_id->mkid.cb) == 0;
}

}  // namespace g_t
