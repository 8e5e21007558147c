// Runtime basics: trace stack, error entries, program folder and derived names, sized texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "core/base/cs.h"
#include "core/base/trace.h"

namespace {

// Checks exact results of the runtime helpers, byte for byte where they build text. The trace
// tests share the calling thread's stack and window index, so each must leave the stack empty and
// the index at MAX_WINDOW for the next. outer passes its signature to inner through this variable,
// since inner cannot name its caller's.
const char* outer_signature;
void inner() {
  TRACE_ENTER();
  EXPECT_EQ(g_t::trace_dump(), std::string(__PRETTY_FUNCTION__) + "\r\n" + outer_signature + "\r\n");
}
void outer() {
  TRACE_ENTER();
  outer_signature = __PRETTY_FUNCTION__;
  inner();
}

TEST(trace_stack, dump_lists_active_functions_innermost_first) {
  EXPECT_EQ(g_t::trace_dump(), "");
  outer();
  EXPECT_EQ(g_t::trace_dump(), "");
}

TEST(trace_stack, each_thread_has_its_own_record_and_window_index_starts_at_all) {
  // A value other than the initial one, so that an index shared between threads would be noticed.
  g_wid = 3;
  std::thread([] {
    EXPECT_EQ(g_wid, g_t::MAX_WINDOW);
    EXPECT_EQ(g_t::trace_dump(), "");
  }).join();
  EXPECT_EQ(g_wid, 3);
  g_wid = g_t::MAX_WINDOW;
}

TEST(trace_stack, records_of_ended_threads_are_freed) {
  // Creates this thread's own record before the count is taken, so that only the 20 threads could
  // change it.
  g_t::this_thread();
  long before = g_t::live_thread_records();
  for (int i = 0; i < 20; ++i) std::thread([] { g_t::this_thread(); }).join();
  EXPECT_EQ(g_t::live_thread_records(), before);
}

TEST(trace_stack, nesting_beyond_capacity_writes_nothing_outside_the_stack) {
  for (int i = 0; i < g_t::trace_capacity + 10; ++i) g_t::trace_push("deep");
  // The depth goes on counting past the capacity, so the same number of pops brings it back to
  // zero.
  EXPECT_EQ(g_t::this_thread().trace_depth, g_t::trace_capacity + 10);
  for (int i = 0; i < g_t::trace_capacity + 10; ++i) g_t::trace_pop();
  EXPECT_EQ(g_t::trace_dump(), "");
}

TEST(trace_stack, push_and_pop_keep_the_last_error) {
  ::SetLastError(1234);
  { TRACE_ENTER(); }
  EXPECT_EQ(::GetLastError(), 1234u);
}

TEST(error_log, entry_has_date_message_and_trace) {
  SYSTEMTIME t = {};
  t.wYear = 2026; t.wMonth = 3; t.wDay = 7; t.wHour = 8; t.wMinute = 5; t.wSecond = 9;
  // Numbers have no leading zeros, the message gets its own CRLF, the trace brings its own, and an
  // empty line closes the entry.
  EXPECT_EQ(g_t::format_error_entry(t, "expr\r\nsig", "b\r\na\r\n"), "2026/3/7 8:5:9\r\nexpr\r\nsig\r\nb\r\na\r\n\r\n");
  EXPECT_EQ(g_t::format_error_entry(t, "m", ""), "2026/3/7 8:5:9\r\nm\r\n\r\n");
}

TEST(module_dir, prefix_and_trailing_backslash) {
  struct { const wchar_t* exe; const wchar_t* dir; } cases[] = {
      {L"C:\\Apps\\x.exe", L"\\\\?\\C:\\Apps\\"},
      {L"\\\\server\\share\\x.exe", L"\\\\server\\share\\"},
      {L"\\\\?\\C:\\long\\x.exe", L"\\\\?\\C:\\long\\"},
  };
  for (auto& c : cases) EXPECT_EQ(g_t::module_dir_from_path(c.exe), c.dir) << c.exe;
  std::wstring dir = g_t::get_module_dir();
  EXPECT_EQ(dir.back(), L'\\');
  EXPECT_EQ(g_t::without_long_prefix(L"\\\\?\\C:\\a"), L"C:\\a");
  // The UNC form keeps its prefix, as the rest, UNC\s\a, would no longer name the share.
  EXPECT_EQ(g_t::without_long_prefix(L"\\\\?\\UNC\\s\\a"), L"\\\\?\\UNC\\s\\a");
}

TEST(app_name, derived_names_never_exceed_their_buffer) {
  std::wstring name = g_t::make_app_derived_name(L"Global\\", L"_mutex");
  EXPECT_EQ(name, std::wstring(L"Global\\") + g_t::get_app_name() + L"_mutex");
  std::wstring cut = g_t::make_app_derived_name(std::wstring(600, L'x').c_str(), L"_t", 512);
  // The size of 512 includes the closing NUL, which leaves 511 characters.
  EXPECT_EQ(cut.size(), 511u);
}

TEST(program_lock, is_recursive_and_one_per_process) {
  CRITICAL_SECTION* cs = g_t::cs_t::inst();
  EXPECT_EQ(cs, g_t::cs_t::inst());
  g_t::lock_t a(cs);
  // The same thread already holds the lock through a; entering again must not block.
  g_t::lock_t b(cs);
  b.reset(nullptr);
}

TEST(sized_text, reads_up_to_the_first_nul_within_its_bytes_and_never_past_the_input) {
  struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool read;
    std::wstring text;
    size_t left;  // bytes left behind the text
  } cases[] = {
      {"a text with its NUL", {6, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 9}, true, L"ab", 1},
      {"an empty count", {0, 0, 0, 0, 9}, true, L"", 1},
      {"a NUL inside the counted bytes", {6, 0, 0, 0, 'a', 0, 0, 0, 'b', 0}, true, L"a", 0},
      {"no NUL at all", {4, 0, 0, 0, 'a', 0, 'b', 0}, true, L"ab", 0},
      {"an odd count", {3, 0, 0, 0, 'a', 0, 'b'}, true, L"a", 0},
      {"a count past the end", {8, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}, false, L"untouched", 0},
      {"a cut count", {6, 0}, false, L"untouched", 0},
  };
  // The count is in bytes, low byte first: 6 covers "ab" and its NUL, leaving the 9 unread. All
  // counted bytes are consumed even if the text ends earlier. A failed read keeps the old text and
  // leaves nothing to read.
  for (auto& c : cases) {
    g_t::byte_reader_t in(c.bytes.data(), c.bytes.size());
    std::wstring text = L"untouched";
    EXPECT_EQ(in.read_sized_text(text), c.read) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(in.remaining(), c.left) << c.what;
  }
  g_t::byte_vector_t out;
  g_t::append_sized_text(out, L"ab", 2);
  EXPECT_EQ(out, (g_t::byte_vector_t{6, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}));
}

}  // namespace
