// Item paths as far as start-up needs them: a path text and its shell item. Any thread.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace g_t {

struct path_t {
  path_t() = default;
  path_t(const path_t& o);
  path_t& operator=(const path_t& o);
  ~path_t();

  std::wstring path;           // the path text
  ITEMIDLIST* idl = nullptr;   // absolute identifier list; null for the desktop (empty path)
};

struct filesys_t {
  // Fills `out` from a path text; an empty text gives the desktop. False when no shell item can be
  // made from the text (the caller drops the argument).
  static bool make_path(path_t& out, const wchar_t* text);
};

}  // namespace g_t
