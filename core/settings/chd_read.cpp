// Reading a profile from ".chd" bytes of any accepted version; any thread. The bytes come from files
// and pipes: every size is checked before a byte is copied.
#include <algorithm>

#include "core/base/thread_record.h"
#include "core/settings/chd_layout.h"

namespace {

struct reader_t {
  g_t::byte_reader_t& in;

  bool block(void* p, size_t size, bool present) { return present && in.read(p, size); }

  // Older files hold some int64 fields as i32, widened here with their sign and scale.
  bool i64s(int64_t* p, size_t count, bool present, bool narrow, int64_t narrow_scale) {
    if (!present) return false;
    if (!narrow) return in.read(p, count * 8);
    int32_t narrow_values[64];
    if (count > 64 || !in.read(narrow_values, count * 4)) return false;
    for (size_t i = 0; i < count; ++i) p[i] = int64_t(narrow_values[i]) * narrow_scale;
    return true;
  }

  bool pair(void* a, size_t a_size, void* b, size_t b_size, bool present, bool b_wanted) {
    uint8_t both[64];
    if (!present || a_size + b_size > sizeof both || !in.read(both, a_size + b_size)) return false;
    std::copy(both, both + a_size, static_cast<uint8_t*>(a));
    if (b_wanted) std::copy(both + a_size, both + a_size + b_size, static_cast<uint8_t*>(b));
    return true;
  }

  bool skip(size_t size, bool present) { return present && in.skip(size); }

  bool text(std::wstring& s) {
    if (in.read_text(s)) return true;
    s.clear();
    return false;
  }
};

}  // namespace

bool ch_div_params_t::deserialize(const void* bytes, size_t length) {
  TRACE_ENTER();
  g_t::byte_reader_t in(bytes, length);
  uint32_t version = 0;
  if (!in.read_value(version) || version == 0 || version > g_t::chd::current_version) return false;
  reader_t r{in};
  g_t::chd::got_t got;
  g_t::chd::walk(r, *this, version, got);
  g_t::chd::convert_old(*this, version, got);
  return true;
}
