// The base of the undoable playlist commands kept in the file system's undo list. UI thread, under the
// file system's lock.
#pragma once
#include "filesys/filesys_t.h"

namespace g_t {

struct filesys_t::pl_cmd_t {
  virtual ~pl_cmd_t() = default;
  virtual void redo() = 0;
  virtual void undo() = 0;
  virtual const wchar_t* name() = 0;
};

}  // namespace g_t
