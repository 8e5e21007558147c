// Texts of file sizes, times and parent folders. Any thread.
#include "panes/filelist/view/file_format.h"

#include <cwchar>
#include <string>

#include "filesys/filesys_t.h"
#include "filesys/paths/path_t.h"

namespace g_t {

void format_file_size(wchar_t* out, size_t out_size, int64_t size) {
  // The shifts drop the remainder: 1536 bytes give "1 KB". GB is the largest unit, so 2 TB appear
  // as "2048 GB".
  const long long s = size;
  if (s >= (1LL << 30)) ::swprintf(out, out_size, L"%lld GB", s >> 30);
  else if (s >= (1LL << 20)) ::swprintf(out, out_size, L"%lld MB", s >> 20);
  else if (s >= 1024) ::swprintf(out, out_size, L"%lld KB", s >> 10);
  else ::swprintf(out, out_size, L"%lld  B", s);
}

void format_file_time(wchar_t* out, size_t out_size, FILETIME t) {
  // Tested first, since the next line already writes one character. From there on every early
  // return leaves an empty text.
  if (out_size == 0) return;
  out[0] = 0;
  if (t.dwLowDateTime == 0 && t.dwHighDateTime == 0) return;
  FILETIME local;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&t, &local) || !::FileTimeToSystemTime(&local, &st)) return;
  ::swprintf(out, out_size, L"%02d/%02d/%02d %02d:%02d", st.wYear % 100, st.wMonth, st.wDay, st.wHour, st.wMinute);
}

void format_parent_folder(path_t* path, wchar_t* out) {
  constexpr size_t room = 512;
  std::wstring text = path->kind != 0 ? filesys_t::expand_everything_path(path->path.c_str()) : path->path.c_str();
  // "C:\a\b.txt" gives "C:\a", and "C:\b.txt" gives "C:" without a backslash.
  const size_t slash = text.rfind(L'\\');
  text = slash == std::wstring::npos ? std::wstring() : text.substr(0, slash);
  // At most 511 characters remain, so that the unchecked copy below fits with its terminator.
  if (text.size() >= room) text.resize(room - 1);
  wcscpy(out, text.c_str());
}

}  // namespace g_t
