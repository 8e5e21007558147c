// Shell file operations on the pool: the copy of the caller's record, copies and deletes that go on
// after the caller freed its record, and the count of running transfers.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/threads/async_count.h"
#include "filesys/shell/sh_file_operation.h"
#include "tests/filesys/playlist_support.h"
#include "tests/support/sandbox.h"

namespace {

// No dialog may wait for an answer on the virtual display.
constexpr FILEOP_FLAGS quiet = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;

// A list of names, each ended by a NUL, and the empty name that ends the list.
std::vector<wchar_t> name_list(const std::vector<std::wstring>& names) {
  // The names "a" and "b" give a, NUL, b, NUL, NUL, which is the form pFrom and pTo take. No names
  // at all give a single NUL.
  std::vector<wchar_t> out;
  for (const std::wstring& n : names) {
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(L'\0');
  }
  out.push_back(L'\0');
  return out;
}

bool exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class sh_file_operation_test : public ::testing::Test {
 protected:
  // The name is appended to base with no separator between, so base has to end in one. A folder
  // that already exists is returned as it is.
  std::wstring folder(const std::wstring& name) {
    std::wstring dir = base + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
  }
  // Hands the operation over from a record and lists on the heap, which are scribbled over and freed
  // as soon as the call returns.
  void start(UINT func, const std::vector<std::wstring>& from, const std::vector<std::wstring>* to) {
    // The record points straight into these heap buffers, which live only until this method
    // returns. Whatever the operation reads later has to come from a copy it made during the call.
    auto from_list = std::make_unique<std::vector<wchar_t>>(name_list(from));
    auto to_list = to ? std::make_unique<std::vector<wchar_t>>(name_list(*to)) : nullptr;
    auto op = std::make_unique<SHFILEOPSTRUCTW>();
    op->wFunc = func;
    op->pFrom = from_list->data();
    op->pTo = to_list ? to_list->data() : nullptr;
    op->fFlags = quiet;
    g_t::sh_file_operation(op.get());
    // The fill overwrites the NULs as well as the names, so an operation still reading the
    // caller's list would find no valid path and fail the tests instead of passing by luck.
    std::fill(from_list->begin(), from_list->end(), L'?');
    if (to_list) std::fill(to_list->begin(), to_list->end(), L'?');
    std::memset(op.get(), 0xCD, sizeof *op);
  }
  bool wait_idle() {
    // The counter is shared by the whole program, so this waits for each counted transfer, not
    // just for those of one test. Messages are pumped meanwhile, for up to 30 seconds.
    return g_t::test::pump_until([] { return g_t::async_count.load() == 0; }, 30000);
  }

  g_t::test::sandbox_t box{"sh_file_op"};
  // Initialized from box, so it has to stay declared after it.
  std::wstring base = g_t::without_long_prefix(box.dir());
};

TEST(sh_file_op_copy, the_copy_owns_its_lists_and_title_and_keeps_null_ones_null) {
  std::vector<wchar_t> from = name_list({L"C:\\a.txt", L"C:\\b.txt"});
  std::vector<wchar_t> to = name_list({L"D:\\target"});
  std::wstring title = L"copying";
  struct row_t {
    const char* what;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* title;
  };
  // The rows hold raw pointers into the vectors and the title above. In the third row the literal
  // holds two NULs, so pFrom points at an empty list, which is not the same as a null one.
  const row_t rows[] = {
      {"copy with a title", from.data(), to.data(), title.c_str()},
      {"delete without a target list", from.data(), nullptr, nullptr},
      {"an empty list", L"\0", to.data(), nullptr},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_COPY;
    op.pFrom = row.from;
    op.pTo = row.to;
    op.lpszProgressTitle = row.title;
    // The shell uses lpszProgressTitle only together with FOF_SIMPLEPROGRESS.
    op.fFlags = quiet | FOF_SIMPLEPROGRESS;
    auto copy = g_t::copy_sh_file_op(op);
    EXPECT_EQ(copy->op.wFunc, static_cast<UINT>(FO_COPY));
    EXPECT_EQ(copy->op.fFlags, op.fFlags);
    // A null list must stay null. Otherwise both lists are walked name by name, each with its NUL,
    // up to the empty name: for the two files of the first row that compares 9 + 9 = 18
    // characters.
    auto same_list = [](const wchar_t* mine, const wchar_t* theirs) {
      if (!theirs) return mine == nullptr;
      std::vector<wchar_t> a, b;
      for (const wchar_t* p = mine; *p; p += std::wcslen(p) + 1) a.insert(a.end(), p, p + std::wcslen(p) + 1);
      for (const wchar_t* p = theirs; *p; p += std::wcslen(p) + 1) b.insert(b.end(), p, p + std::wcslen(p) + 1);
      // Equal text is not enough: a copy that merely shared the caller's pointer would pass that
      // comparison.
      return mine != theirs && a == b;
    };
    EXPECT_TRUE(same_list(copy->op.pFrom, row.from));
    EXPECT_TRUE(same_list(copy->op.pTo, row.to));
    if (row.title) {
      EXPECT_NE(copy->op.lpszProgressTitle, row.title);
      EXPECT_STREQ(copy->op.lpszProgressTitle, row.title);
    } else {
      EXPECT_EQ(copy->op.lpszProgressTitle, nullptr);
    }
  }
}

TEST_F(sh_file_operation_test, two_files_are_copied_after_the_caller_freed_its_record) {
  std::wstring src = folder(L"src"), dst = folder(L"dst");
  g_t::test::make_items(src, {L"one.txt", L"two.txt"});
  const std::vector<std::wstring> target = {dst};
  // The single target is a folder that exists, so both files land in it under their own names.
  start(FO_COPY, {src + L"\\one.txt", src + L"\\two.txt"}, &target);
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(g_t::test::read_file_bytes(dst + L"\\one.txt"), "data of one.txt");
  EXPECT_EQ(g_t::test::read_file_bytes(dst + L"\\two.txt"), "data of two.txt");
}

TEST_F(sh_file_operation_test, a_delete_runs_without_a_target_list) {
  std::wstring dir = folder(L"gone");
  g_t::test::make_items(dir, {L"victim.txt", L"keeper.txt"});
  start(FO_DELETE, {dir + L"\\victim.txt"}, nullptr);
  ASSERT_TRUE(wait_idle());
  // The neighbour is checked too, since the delete has to stop at the end of its one-name list.
  EXPECT_FALSE(exists(dir + L"\\victim.txt"));
  EXPECT_TRUE(exists(dir + L"\\keeper.txt"));
}

TEST_F(sh_file_operation_test, the_count_holds_the_operations_still_running_and_returns_to_0) {
  std::wstring src = folder(L"big"), dst = folder(L"big_copies");
  // Each file is 16 MiB, because the check for at least one running copy below needs one that has
  // not ended when the loop has handed over all three.
  const std::string bytes(16 << 20, 'x');
  const int count = 3;
  for (int i = 0; i < count; ++i) g_t::test::write_file_bytes(src + L"\\" + std::to_wstring(i) + L".bin", bytes);
  // The upper bound of 3 below holds only if nothing else is being counted at the start.
  ASSERT_EQ(g_t::async_count.load(), 0);
  for (int i = 0; i < count; ++i) {
    const std::vector<std::wstring> target = {dst + L"\\copy" + std::to_wstring(i) + L".bin"};
    start(FO_COPY, {src + L"\\" + std::to_wstring(i) + L".bin"}, &target);
  }
  // Each operation leaves the count only when it has ended; none was counted twice.
  int last = g_t::async_count.load();
  EXPECT_GE(last, 1);
  EXPECT_LE(last, count);
  bool never_rose = true;
  // Each poll compares the count with the one before. Readings of 3, 2, 2, 0 pass, while 3, 2, 3
  // clears never_rose for good, even if the count reaches 0 later.
  ASSERT_TRUE(g_t::test::pump_until([&] {
    int now = g_t::async_count.load();
    never_rose = never_rose && now <= last;
    last = now;
    return now == 0;
  }, 60000));
  EXPECT_TRUE(never_rose);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(g_t::test::read_file_bytes(dst + L"\\copy" + std::to_wstring(i) + L".bin").size(), bytes.size());
}

}  // namespace
