// Helpers of the file system's tests: golden files, trees built by hand, a readable dump of a tree,
// and the calling thread's window index set for a scope. Test thread.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/bytes.h"
#include "core/base/thread_record.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/support/playlist_nodes.h"

namespace g_t::test {

// A golden file copied beside the test program.
byte_vector_t fixture(const wchar_t* name);

// The calling thread works for window `wid` for the scope's lifetime.
struct window_scope_t {
  explicit window_scope_t(int wid) : saved(g_wid) { g_wid = wid; }
  ~window_scope_t() { g_wid = saved; }
  int saved;
};

// A node assigned to a target named `text` with the given shell attributes, appended to `parent`.
pl_item_t* add_entry(pl_item_t* parent, const wchar_t* text, uint32_t attributes);

// One line per node below and including `node` (as the calling window sees the children, placeholders
// left out): indentation by depth, names, target, modes and marks, current child.
std::vector<std::wstring> dump_tree(pl_item_t* node);

// Reads a whole "playlist.bin" image and releases the tree again; true when it was readable.
bool playlist_is_readable(const byte_vector_t& bytes);

// The file-system path of a known folder; empty when it has none.
std::wstring known_folder_path(const GUID& id);
// The display-name path the shell shows for an existing folder (or a file in one, named by its file
// name): the Computer folder's name, the drive's name and each folder's name, as the shell gives
// them one by one.
std::wstring shell_display_path(const std::wstring& fs_path);

}  // namespace g_t::test
