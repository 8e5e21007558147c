// Conversion of the archive helper's member records. Any thread.
#include "helpers/plugin_host/dot_net_record.h"

#include <cstring>
#include <string>

#include "core/base/text_utils.h"

namespace g_t {
namespace {

// The field's text up to its NUL, or the whole field when the helper left none.
std::wstring field_text(const wchar_t* field, size_t units) {
  size_t n = 0;
  while (n < units && field[n]) ++n;
  return std::wstring(field, n);
}

template <size_t In, size_t Out>
void convert(const wchar_t (&in)[In], char (&out)[Out]) {
  copy_ansi_cut(wide_to_ansi_checked(field_text(in, In).c_str()), out, Out);
}

}  // namespace

void copy_ansi_cut(const std::string& text, char* field, size_t field_size) {
  size_t n = 0;
  while (n < text.size()) {
    size_t step = ansi_char_bytes(&text[n]);
    if (n + step > text.size()) step = 1;  // cut by the end: a byte of its own
    if (n + step > field_size - 1) break;
    n += step;
  }
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, field_size - n);
}

void to_susie_file_info(const dot_net_file_info_t& in, susie_file_info_t& out) {
  std::memset(&out, 0, sizeof out);
  convert(in.method, out.method);
  convert(in.path, out.path);
  convert(in.filename, out.filename);
  out.position = in.position;
  out.compsize = in.compsize;
  out.filesize = in.filesize;
  out.timestamp = in.timestamp;
  out.crc = in.crc;
}

}  // namespace g_t
