// Check-byte patterns: the parser of one pattern string and the walk over the registry's subtype keys.
// Any thread.
#include "playback/player/filters/check_bytes.h"

#include <objbase.h>

#include <vector>

#include "core/base/handles.h"

namespace kestrovan {

namespace {

// A value longer than this is no check-byte pattern anyone registers; it is skipped unread.
constexpr DWORD max_pattern_bytes = 64 * 1024;

struct reg_key_traits_t {
  using value_type = HKEY;
  static HKEY invalid() { return nullptr; }
  static void close(HKEY k) { ::RegCloseKey(k); }
};
using reg_key_t = g_t::unique_handle_t<reg_key_traits_t>;

// Reads the text of one field: spaces before it are skipped; it ends at a comma (consumed; `had_comma`
// set) or at the end of the pattern.
std::wstring_view next_field(std::wstring_view& rest, bool& had_comma) {
  while (!rest.empty() && rest.front() == L' ') rest.remove_prefix(1);
  const size_t comma = rest.find(L',');
  had_comma = comma != std::wstring_view::npos;
  const std::wstring_view field = rest.substr(0, had_comma ? comma : rest.size());
  rest.remove_prefix(had_comma ? comma + 1 : rest.size());
  return field;
}

// A decimal integer as StrToIntW reads one: an optional sign and the digits up to the first other
// character (0 without digits). Saturates far beyond any data length instead of overflowing.
int64_t decimal(std::wstring_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == L' ' || field[i] == L'\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == L'-' || field[i] == L'+')) negative = field[i++] == L'-';
  int64_t v = 0;
  for (; i < field.size() && field[i] >= L'0' && field[i] <= L'9'; ++i)
    if (v < (int64_t(1) << 40)) v = v * 10 + (field[i] - L'0');
  return negative ? -v : v;
}

int hex_digit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Up to `count` bytes from the start of a hex field: reading stops at a non-hex character where a pair
// begins; a pair without a hex second digit breaks the pattern (-1). The number of bytes read otherwise.
int64_t hex_bytes(std::wstring_view field, int64_t count, std::vector<uint8_t>& out) {
  out.clear();
  size_t i = 0;
  while (static_cast<int64_t>(out.size()) < count) {
    if (i >= field.size() || hex_digit(field[i]) < 0) break;
    if (i + 1 >= field.size() || hex_digit(field[i + 1]) < 0) return -1;
    out.push_back(static_cast<uint8_t>(hex_digit(field[i]) << 4 | hex_digit(field[i + 1])));
    i += 2;
  }
  return static_cast<int64_t>(out.size());
}

}  // namespace

bool check_bytes_match(std::wstring_view pattern, const uint8_t* data, size_t length) {
  const int64_t total = static_cast<int64_t>(length);
  std::vector<uint8_t> mask, value;
  std::wstring_view rest = pattern;
  for (;;) {
    // Nothing but spaces left: every quadruple matched.
    while (!rest.empty() && rest.front() == L' ') rest.remove_prefix(1);
    if (rest.empty()) return true;
    bool comma = false;
    int64_t offset = decimal(next_field(rest, comma));
    if (!comma) return false;
    const int64_t count = decimal(next_field(rest, comma));
    if (!comma) return false;
    const std::wstring_view mask_field = next_field(rest, comma);
    if (!comma) return false;
    const std::wstring_view value_field = next_field(rest, comma);
    if (offset < 0) offset += total;
    // Checked before anything is sized from the count: a count the data or the value field cannot hold
    // fails the quadruple whatever its bytes say.
    if (count < 0 || offset < 0 || count > total - offset || count > static_cast<int64_t>(value_field.size() / 2))
      return false;
    const int64_t mask_n = hex_bytes(mask_field, count, mask);
    if (mask_n < 0 || (mask_n != 0 && mask_n != count)) return false;
    if (hex_bytes(value_field, count, value) != count) return false;
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t d = data[offset + i];
      if ((mask_n ? (d & mask[i]) : d) != value[i]) return false;
    }
  }
}

bool detect_subtype(HKEY types, const uint8_t* data, size_t length, GUID* subtype) {
  std::vector<wchar_t> value_name;
  std::vector<BYTE> value_data;
  for (DWORD k = 0;; ++k) {
    wchar_t key_name[64];
    DWORD key_len = 64;
    const LONG r = ::RegEnumKeyExW(types, k, key_name, &key_len, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) return false;
    if (r != ERROR_SUCCESS) continue;  // a name too long for a GUID
    GUID guid;
    if (FAILED(::CLSIDFromString(key_name, &guid))) continue;
    reg_key_t key;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(types, key_name, 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
    key.reset(opened);
    DWORD max_name = 0, max_data = 0;
    if (::RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name,
                           &max_data, nullptr, nullptr) != ERROR_SUCCESS)
      continue;
    value_name.resize(size_t(max_name) + 1);
    value_data.resize(size_t(max_data < max_pattern_bytes ? max_data : max_pattern_bytes) + sizeof(wchar_t));
    for (DWORD v = 0;; ++v) {
      DWORD name_len = static_cast<DWORD>(value_name.size());
      DWORD data_len = static_cast<DWORD>(value_data.size());
      DWORD type = 0;
      const LONG e = ::RegEnumValueW(opened, v, value_name.data(), &name_len, nullptr, &type, value_data.data(),
                                     &data_len);
      if (e == ERROR_NO_MORE_ITEMS) break;
      if (e != ERROR_SUCCESS || type != REG_SZ) continue;
      if (::CompareStringOrdinal(value_name.data(), static_cast<int>(name_len), L"Source Filter", -1, TRUE) ==
          CSTR_EQUAL)
        continue;
      // The string's own length: its bytes, up to a NUL when it has one.
      std::wstring_view text(reinterpret_cast<const wchar_t*>(value_data.data()), data_len / sizeof(wchar_t));
      const size_t nul = text.find(L'\0');
      if (nul != std::wstring_view::npos) text = text.substr(0, nul);
      if (check_bytes_match(text, data, length)) {
        *subtype = guid;
        return true;
      }
    }
  }
}

bool detect_stream_subtype(const uint8_t* data, size_t length, GUID* subtype) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Media Type\\{E436EB83-524F-11CE-9F53-0020AF0BA770}", 0, KEY_READ,
                      &opened) != ERROR_SUCCESS)
    return false;
  reg_key_t key(opened);
  return detect_subtype(opened, data, length, subtype);
}

}  // namespace kestrovan
