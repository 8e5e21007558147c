// Shell file operations (copy, move, link, delete of dropped files) run on a pool thread, so that the
// shell's progress dialog and questions never hold up the UI thread. Any thread.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <vector>

namespace g_t {

// A shell file operation's record with copies of everything it points to: both name lists and the
// progress title.
struct sh_file_op_copy_t {
  SHFILEOPSTRUCTW op;
  std::vector<wchar_t> from;
  std::vector<wchar_t> to;
  std::vector<wchar_t> title;
};

// A copy of `op` that no longer points into the caller's memory; a null list or title stays null.
std::unique_ptr<sh_file_op_copy_t> copy_sh_file_op(const SHFILEOPSTRUCTW& op);

// Runs a copy of `op` on a pool thread and returns at once; the caller may free its record and lists
// as soon as the call returns. While it runs, `async_count` counts it.
void sh_file_operation(SHFILEOPSTRUCTW* op);

}  // namespace g_t
