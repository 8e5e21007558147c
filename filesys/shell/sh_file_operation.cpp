// Shell file operations on a pool thread: the caller's thread copies the record, a pool thread runs it
// and frees the copy.
#include "filesys/shell/sh_file_operation.h"

#include <cwchar>

#include "core/threads/async_count.h"
#include "core/threads/thread_pool.h"

namespace g_t {

namespace {

// A list of NUL-terminated names ended by an empty name, with its closing NULs.
std::vector<wchar_t> copy_name_list(const wchar_t* list) {
  const wchar_t* end = list;
  while (*end) end += std::wcslen(end) + 1;
  std::vector<wchar_t> out(list, end);
  out.resize(out.size() + 2, L'\0');
  return out;
}

void run_copy(void* arg) {
  std::unique_ptr<sh_file_op_copy_t> copy(static_cast<sh_file_op_copy_t*>(arg));
  // Whatever the shell did it shows itself, and the panes learn of it through change notifications.
  ::SHFileOperationW(&copy->op);
  copy.reset();
  async_count.fetch_sub(1);
}

}  // namespace

std::unique_ptr<sh_file_op_copy_t> copy_sh_file_op(const SHFILEOPSTRUCTW& op) {
  auto copy = std::make_unique<sh_file_op_copy_t>();
  copy->op = op;
  if (op.pFrom) {
    copy->from = copy_name_list(op.pFrom);
    copy->op.pFrom = copy->from.data();
  }
  if (op.pTo) {
    copy->to = copy_name_list(op.pTo);
    copy->op.pTo = copy->to.data();
  }
  if (op.lpszProgressTitle) {
    copy->title.assign(op.lpszProgressTitle, op.lpszProgressTitle + std::wcslen(op.lpszProgressTitle) + 1);
    copy->op.lpszProgressTitle = copy->title.data();
  }
  return copy;
}

void sh_file_operation(SHFILEOPSTRUCTW* op) {
  std::unique_ptr<sh_file_op_copy_t> copy = copy_sh_file_op(*op);
  async_count.fetch_add(1);
  thread_pool_t::inst().run(run_copy, copy.release())->release();
}

}  // namespace g_t
