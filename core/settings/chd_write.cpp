// Writing a profile in the current ".chd" byte form; any thread.
#include "core/settings/chd_layout.h"

namespace {

// Serializing appends the version word, then the shared layout walk drives this writer, which
// ignores presence flags because the current version holds every data block.
struct writer_t {
  g_t::byte_vector_t& out;

  bool block(const void* p, size_t size, bool) {
    g_t::append_bytes(out, p, size);
    return true;
  }
  bool i64s(const int64_t* p, size_t count, bool, bool, int64_t) { return block(p, count * 8, true); }
  // `b` goes out here as well as in its own block, since readers expect all 32 bytes.
  bool pair(const void* a, size_t a_size, const void* b, size_t b_size, bool, bool) {
    block(a, a_size, true);
    return block(b, b_size, true);
  }
  bool skip(size_t, bool) { return true; }
  bool text(const std::wstring& s) {
    g_t::append_text(out, s);
    return true;
  }
};

}  // namespace

void ch_div_params_t::serialize(g_t::byte_vector_t& out) const {
  g_t::append_u32(out, g_t::chd::current_version);
  writer_t w{out};
  // Only the conversion of old files reads these flags.
  g_t::chd::got_t unused;
  g_t::chd::walk(w, *this, g_t::chd::current_version, unused);
}
