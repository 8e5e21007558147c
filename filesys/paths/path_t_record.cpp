// The serialised record of an item path: texts, archive prefix, identifier list, kind and attributes.
// Any thread.
#include <cstring>

#include "filesys/paths/path_t.h"

namespace g_t {

namespace {

// The shell's list form: items of a u16 size (the size field included) ending in a u16 0. A list
// from a file is taken only when its items end exactly where its byte count says.
bool is_whole_idlist(const uint8_t* bytes, uint32_t count) {
  uint32_t at = 0;
  for (;;) {
    if (count - at < 2) return false;
    uint16_t cb;
    std::memcpy(&cb, bytes + at, 2);
    if (cb == 0) return at + 2 == count;
    if (cb < 2 || cb > count - at) return false;
    at += cb;
  }
}

}  // namespace

void path_t::serialize(byte_vector_t& out) const {
  append_sized_text(out, path.c_str(), path.size());
  append_sized_text(out, disp_name.c_str(), disp_name.size());
  append_u32(out, container_len);
  if (idl.ptr) {
    append_u32(out, idl.size + 2);
    append_bytes(out, idl.ptr, idl.size + 2);
  } else {
    append_u32(out, 0);
  }
  out.push_back(is_pl_item);
  append_u32(out, static_cast<uint32_t>(kind));
  append_u32(out, reserved);
  append_u32(out, attributes);
}

bool path_t::deserialize(byte_reader_t& in, std::wstring& scratch) {
  if (!in.read_sized_text(scratch)) return false;
  path.assign(scratch.c_str(), scratch.size());
  if (!in.read_sized_text(scratch)) return false;
  disp_name.assign(scratch.c_str(), scratch.size());
  uint32_t list_bytes = 0;
  if (!in.read_value(container_len) || !in.read_value(list_bytes)) return false;
  if (list_bytes > in.remaining()) return false;
  if (list_bytes) {
    if (!is_whole_idlist(in.rest(), list_bytes)) return false;
    idl.assign(in.rest(), list_bytes - 2);
    in.skip(list_bytes);
  } else {
    idl.clear();
  }
  return in.read_value(is_pl_item) && in.read_value(kind) && in.read_value(reserved) && in.read_value(attributes);
}

}  // namespace g_t
