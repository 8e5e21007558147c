// Playlist nodes: the node record of "playlist.bin" (written as version 3; versions 1 to 3 read) and
// deep copies made through it. Under the file system's lock.
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// The fewest bytes a child record takes (empty texts, no target, no children), so that a child count
// can be checked against the bytes left before anything is built for it.
size_t smallest_record(uint8_t version) { return version >= 3 ? 37 : 32; }

}  // namespace

void pl_item_t::serialize(byte_vector_t& out) {
  append_sized_text(out, name.c_str(), name.size());
  append_sized_text(out, unique_name.c_str(), unique_name.size());
  out.push_back(is_path_assign);
  if (is_path_assign) path.serialize(out);
  append_u32(out, play_mode);
  append_u32(out, sort_mode);
  out.push_back(is_shuffle);
  append_u32(out, static_cast<uint32_t>(shuffle_order));
  out.push_back(is_pin);
  out.push_back(is_stale);
  out.push_back(is_root);
  const path_wstring_t& current = is_root ? saved_current_name : current_name;
  if (current.size())
    append_sized_text(out, current.c_str(), current.size());
  else
    append_u32(out, 0);
  append_u32(out, is_root ? saved_current_pos : current_pos);
  uint32_t count = 0;
  for (pl_item_t* child : *this) count += !child->is_placeholder && child->is_save;
  append_u32(out, count);
  for (pl_item_t* child : *this)
    if (!child->is_placeholder && child->is_save) child->serialize(out);
}

bool pl_item_t::deserialize(byte_reader_t& in, std::wstring& scratch, uint8_t version, int level) {
  if (level > pl_max_read_depth) return false;
  if (!in.read_sized_text(scratch)) return false;
  name.assign(scratch.c_str(), scratch.size());
  if (!in.read_sized_text(scratch)) return false;
  unique_name.assign(scratch.c_str(), scratch.size());
  if (!in.read_value(is_path_assign)) return false;
  if (is_path_assign && !path.deserialize(in, scratch)) return false;
  if (!in.read_value(play_mode) || !in.read_value(sort_mode)) return false;
  if (version >= 3 && !(in.read_value(is_shuffle) && in.read_value(shuffle_order))) return false;
  uint8_t root_mark = 0;  // only the node the reader starts with is the root
  if (!in.read_value(is_pin) || !in.read_value(is_stale) || !in.read_value(root_mark)) return false;
  if (!in.read_sized_text(scratch)) return false;
  current_name.assign(scratch.c_str(), scratch.size());
  uint32_t count = 0;
  if (!in.read_value(current_pos) || !in.read_value(count)) return false;
  if (count > in.remaining() / smallest_record(version)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    auto* child = new pl_item_t();
    if (!child->deserialize(in, scratch, version, level + 1)) {
      child->release();
      return false;
    }
    add_child(child);
    // In version 1 files the entries of an assigned folder follow the folder unless their order is custom.
    if (version == 1 && is_path_assign && child->sort_mode != pl_sort_custom) child->sort_mode = pl_sort_parent;
  }
  return true;
}

pl_item_t* pl_item_t::clone() {
  byte_vector_t bytes;
  serialize(bytes);
  auto* copy = new pl_item_t();
  byte_reader_t in(bytes.data(), bytes.size());
  std::wstring scratch;
  copy->deserialize(in, scratch, 3);
  return copy;
}

}  // namespace g_t
