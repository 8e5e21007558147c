// Texts of file sizes. Any thread.
#include "panes/filelist/file_format.h"

#include <cwchar>

namespace g_t {

// Picks the largest unit the size reaches and shifts the rest away: 1536 gives "1 KB", while 1023
// and negative sizes stay in bytes.
void format_file_size(wchar_t* out, size_t out_size, int64_t size) {
  const long long s = size;
  if (s >= (1LL << 30)) ::swprintf(out, out_size, L"%lld GB", s >> 30);
  else if (s >= (1LL << 20)) ::swprintf(out, out_size, L"%lld MB", s >> 20);
  else if (s >= 1024) ::swprintf(out, out_size, L"%lld KB", s >> 10);
  else ::swprintf(out, out_size, L"%lld  B", s);
}

}  // namespace g_t
