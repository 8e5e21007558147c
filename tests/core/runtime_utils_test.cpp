// Small runtime utilities: inline strings, conversions, path tests, temporary files, identifier lists.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <map>
#include <string>

#include "core/base/crash_filter.h"
#include "core/base/defer_list.h"
#include "core/base/idlist.h"
#include "core/base/path_wstring.h"
#include "core/base/temp_file.h"
#include "core/base/code_page_text.h"
#include "core/base/text_utils.h"
#include "tests/support/folder_files.h"
#include "tests/support/japanese_names.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::path_wstring_t;

TEST(path_wstring, stays_inline_up_to_127_characters_and_copies_never_share) {
  path_wstring_t a(std::wstring(127, L'a').c_str());
  EXPECT_TRUE(a.is_inline());
  path_wstring_t b(std::wstring(128, L'b').c_str());
  EXPECT_FALSE(b.is_inline());
  EXPECT_EQ(b.capacity, 128u);
  path_wstring_t c = b;
  EXPECT_NE(c.ptr, b.ptr);
  EXPECT_EQ(std::wstring(c.c_str()), std::wstring(128, L'b'));
  c.clear();
  EXPECT_TRUE(c.is_inline());
  EXPECT_EQ(c.capacity, 127u);
  EXPECT_EQ(c.size(), 0u);
}

TEST(path_wstring, append_grows_to_exactly_the_sum_and_ignores_empty_input) {
  path_wstring_t s(L"abc");
  s.append(nullptr);
  s.append(L"x", 0);
  EXPECT_EQ(std::wstring(s.c_str()), L"abc");
  s.append(std::wstring(200, L'd').c_str());
  EXPECT_EQ(s.size(), 203u);
  EXPECT_EQ(s.capacity, 203u);
  s.append(s.c_str(), 3);  // from its own characters
  EXPECT_EQ(std::wstring(s.c_str()), L"abc" + std::wstring(200, L'd') + L"abc");
  s.assign(L"short");
  EXPECT_EQ(std::wstring(s.c_str()), L"short");
  EXPECT_EQ(s.capacity, 206u);  // the buffer is reused
}

TEST(conversions, characters_outside_the_code_page) {
  EXPECT_EQ(g_t::wide_to_ansi(L"abc"), "abc");
  EXPECT_EQ(g_t::wide_to_ansi_checked(L"abc"), "abc");
  EXPECT_EQ(g_t::wide_to_ansi(L""), "");
  EXPECT_EQ(g_t::ansi_to_wide("xyz"), L"xyz");
  g_t::test::ansi_code_page_scope_t english(1252);
  EXPECT_EQ(g_t::wide_to_ansi_checked(L"a\u4e00b"), "");
  EXPECT_EQ(g_t::wide_to_ansi(L"a\u4e00b"), "a@b");
}

TEST(conversions, the_ansi_code_page_is_the_systems_own) {
  // What every program leaves in place: the code page of the system's "A" functions (932 in the test
  // sessions, a Japanese Windows).
  EXPECT_EQ(g_t::g_ansi_code_page(), ::GetACP());
  for (const auto& name : g_t::test::japanese_names)
    EXPECT_EQ(g_t::wide_to_ansi(name.stem), g_t::wide_to_code_page(::GetACP(), name.stem)) << name.what;
}

TEST(conversions, japanese_names_come_out_whole_under_932_and_under_utf8) {
  for (UINT code_page : {932u, static_cast<UINT>(CP_UTF8)}) {
    g_t::test::ansi_code_page_scope_t scope(code_page);
    for (const auto& name : g_t::test::japanese_names) {
      SCOPED_TRACE(testing::Message() << "code page " << code_page << ": " << name.what);
      const char* bytes = code_page == CP_UTF8 ? name.utf8 : name.cp932;
      if (!bytes) {
        EXPECT_EQ(g_t::wide_to_ansi_checked(name.stem), "");
        EXPECT_EQ(g_t::wide_to_ansi(name.stem), "@@");
        continue;
      }
      EXPECT_EQ(g_t::wide_to_ansi_checked(name.stem), bytes);
      EXPECT_EQ(g_t::wide_to_ansi(name.stem), bytes);
      EXPECT_EQ(g_t::ansi_to_wide(bytes), name.stem);
    }
  }
  // UTF-8 lacks only a surrogate without its partner.
  g_t::test::ansi_code_page_scope_t utf8(CP_UTF8);
  EXPECT_EQ(g_t::wide_to_ansi_checked(L"a\xd800z"), "");
  EXPECT_EQ(g_t::wide_to_ansi(L"a\xd800z"), "a@z");
  EXPECT_EQ(g_t::wide_to_ansi(L"\xd83d\xde00"), "\xf0\x9f\x98\x80");
}

TEST(conversions, a_look_alike_of_the_code_page_counts_as_a_substitution) {
  struct {
    UINT code_page;
    const wchar_t* text;
    const char* checked;  // empty: substituted
    const char* with_at;
  } cases[] = {
      {932, L"a\u00a5b", "", "a@b"},             // yen sign: best fit is the backslash
      {932, L"a\u00a6b", "", "a@b"},             // broken bar: best fit is '|'
      {1252, L"a\uff0fb", "", "a@b"},            // fullwidth solidus: best fit is '/'
      {1252, L"a\uff1ab", "", "a@b"},            // fullwidth colon: best fit is ':'
      {1252, L"a\u0100b", "", "a@b"},            // A with macron: best fit is 'A'
      {932, L"a\uff0fb", "a\x81\x5e" "b", "a\x81\x5e" "b"},  // the code page's own fullwidth solidus
      {932, L"\u3042\\", "\x82\xa0\\", "\x82\xa0\\"},
      {1252, L"caf\u00e9", "caf\xe9", "caf\xe9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.code_page << ": " << testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(g_t::wide_to_code_page_checked(c.code_page, c.text), c.checked);
    EXPECT_EQ(g_t::wide_to_code_page(c.code_page, c.text), c.with_at);
  }
}

TEST(path_tests, sub_and_parent_paths) {
  struct { const wchar_t* a; const wchar_t* b; bool sub; bool parent; } cases[] = {
      {L"C:\\a", L"C:\\ab", false, false},
      {L"C:\\a", L"C:\\A\\b", true, true},
      {L"C:\\a\\", L"C:\\A\\b", false, true},
      {L"C:\\a", L"C:\\a", true, false},
      {L"C:\\a", L"C:\\a\\b\\c", true, false},
      {L"", L"C:\\x", true, false},
      {L"C:\\abc", L"C:\\a", false, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(g_t::is_sub_path(c.a, c.b), c.sub) << c.a << L" " << c.b;
    EXPECT_EQ(g_t::is_parent_path(c.a, c.b), c.parent) << c.a << L" " << c.b;
  }
  std::wstring longer = L"C:\\" + std::wstring(600, L'x');
  EXPECT_FALSE(g_t::is_parent_path(longer.c_str(), (longer + L"\\y").c_str()));
}

TEST(messages, mouse_button_messages_only) {
  struct { UINT msg; bool mouse; } cases[] = {
      {WM_LBUTTONDOWN, true},   {WM_MBUTTONDBLCLK, true}, {WM_RBUTTONUP, true},     {WM_XBUTTONDOWN, true},
      {WM_XBUTTONDBLCLK, true}, {WM_NCLBUTTONDOWN, true}, {WM_NCMBUTTONDBLCLK, true}, {WM_NCXBUTTONUP, true},
      {WM_MOUSEMOVE, false},    {WM_NCMOUSEMOVE, false},  {WM_MOUSEWHEEL, false},   {WM_MOUSEHWHEEL, false},
      {WM_KEYDOWN, false},      {522, false},             {170, false},
  };
  for (auto& c : cases) EXPECT_EQ(g_t::is_mouse_message(c.msg), c.mouse) << c.msg;
}

TEST(crash_filter, names_the_nine_known_codes_and_leaves_others_to_the_system) {
  EXPECT_STREQ(g_t::crash_code_name(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
  EXPECT_STREQ(g_t::crash_code_name(0xC0000094), "EXCEPTION_INT_DIVIDE_BY_ZERO");
  EXPECT_STREQ(g_t::crash_code_name(0x80000002), "EXCEPTION_DATATYPE_MISALIGNMENT");
  EXPECT_EQ(g_t::crash_code_name(0xC00000FD), nullptr);  // stack overflow: default handling
  EXPECT_EQ(g_t::crash_code_name(0x80000003), nullptr);
}

TEST(defer_list, runs_actions_in_order_of_addition) {
  std::string order;
  {
    g_t::defer_list_t defer;
    defer.add([&] { order += "a"; });
    defer.add([&] { order += "b"; });
    defer.add([&] { order += "c"; });
    EXPECT_EQ(order, "");
  }
  EXPECT_EQ(order, "abc");
}

class temp_file_test : public ::testing::Test {
 protected:
  g_t::test::sandbox_t box{"tmpfile"};
  std::wstring folder = box.dir() + L"t\\";
  void SetUp() override { ::CreateDirectoryW(folder.c_str(), nullptr); }
  std::wstring make(const wchar_t* name) {
    std::wstring path;
    HANDLE h = g_t::make_temp_file_in(folder, name, path);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    return path.empty() ? L"" : path.substr(folder.size());
  }
};

TEST_F(temp_file_test, names_count_up_while_earlier_ones_exist) {
  EXPECT_EQ(make(L"photo.jpg"), L"photo[0].jpg");
  EXPECT_EQ(make(L"photo.jpg"), L"photo[1].jpg");
  EXPECT_EQ(make(L"readme"), L"readme[0]");
  EXPECT_EQ(make(L"a.b.txt"), L"a.b[0].txt");
  g_t::test::ansi_code_page_scope_t english(1252);
  EXPECT_EQ(make(L"\u4e00.png"), L"@[0].png");
  // A look-alike would put a slash into the name.
  EXPECT_EQ(make(L"a\uff0fb.png"), L"a@b[0].png");
}

TEST_F(temp_file_test, japanese_names_keep_the_characters_the_code_page_holds) {
  // The system's own code page first, as the programs name their files.
  for (UINT code_page : {::GetACP(), 932u, 1252u, static_cast<UINT>(CP_UTF8)}) {
    g_t::test::ansi_code_page_scope_t scope(code_page);
    for (const std::wstring& left : g_t::test::files_in(folder)) ::DeleteFileW((folder + left).c_str());
    std::map<std::wstring, int> taken;  // names that became the same row of '@' count up
    for (const auto& name : g_t::test::japanese_names) {
      const std::wstring held = g_t::test::held_name(name, code_page);
      const int number = taken[held]++;
      EXPECT_EQ(make((std::wstring(name.stem) + L".txt").c_str()), held + L"[" + std::to_wstring(number) + L"].txt")
          << "code page " << code_page << ": " << name.what;
    }
  }
}

TEST_F(temp_file_test, an_unusable_folder_ends_the_search) {
  std::wstring path;
  HANDLE h = g_t::make_temp_file_in(box.dir() + L"missing\\", L"x.txt", path);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(make(std::wstring(600, L'n').c_str()), L"");  // does not fit 511 characters
}

TEST_F(temp_file_test, the_program_folder_is_under_the_system_temporary_path) {
  std::wstring path;
  HANDLE h = g_t::make_temp_file(L"probe.bin", path);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::CloseHandle(h);
  EXPECT_NE(path.find(L"\\velkin_player\\probe["), std::wstring::npos);
  ::DeleteFileW(path.c_str());
}

// Identifier lists of real items in a sandbox folder.
class idlist_test : public ::testing::Test {
 protected:
  g_t::test::sandbox_t box{"idlist"};
  std::wstring base = box.dir();
  ITEMIDLIST* parse(const std::wstring& path) {
    ITEMIDLIST* l = nullptr;
    EXPECT_HRESULT_SUCCEEDED(::SHParseDisplayName(path.c_str(), nullptr, &l, 0, nullptr)) << path;
    lists.push_back(l);
    return l;
  }
  void SetUp() override {
    ::CreateDirectoryW((base + L"sub").c_str(), nullptr);
    for (const wchar_t* f : {L"sub\\a.txt", L"sub\\b.txt"}) g_t::test::write_file_bytes(base + f, "x");
  }
  void TearDown() override {
    for (auto* l : lists) ::CoTaskMemFree(l);
  }
  std::vector<ITEMIDLIST*> lists;
};

TEST_F(idlist_test, parents_and_ancestors) {
  ITEMIDLIST* a = parse(base + L"sub\\a.txt");
  ITEMIDLIST* b = parse(base + L"sub\\b.txt");
  ITEMIDLIST* sub = parse(base + L"sub");
  EXPECT_TRUE(g_t::is_same_parent_idlist(a, b));
  EXPECT_FALSE(g_t::is_same_parent_idlist(sub, a));
  EXPECT_TRUE(g_t::is_same_parent_idlist(nullptr, nullptr));
  EXPECT_FALSE(g_t::is_same_parent_idlist(a, nullptr));
  EXPECT_TRUE(g_t::is_same_parent_idlist_in_place(a, b));
  EXPECT_EQ(g_t::idlist_size(a), g_t::idlist_size(lists[0]));  // restored
  EXPECT_TRUE(g_t::is_ancestor_idlist(sub, a));
  EXPECT_TRUE(g_t::is_ancestor_idlist(sub, sub));
  EXPECT_FALSE(g_t::is_ancestor_idlist(a, sub));
  EXPECT_TRUE(g_t::is_ancestor_idlist(nullptr, a));
  EXPECT_FALSE(g_t::is_ancestor_idlist(sub, nullptr));

  ITEMIDLIST* parent = g_t::get_parent_idlist(a);
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(::ILIsEqual(parent, sub));
  g_t::free_idlist(parent);
  ITEMIDLIST* clone = g_t::clone_idlist(a);
  EXPECT_TRUE(::ILIsEqual(clone, a));
  g_t::free_idlist(clone);
}

TEST_F(idlist_test, parent_of_a_single_item_list_is_null) {
  ITEMIDLIST* drive = parse(L"C:\\");  // two items: the computer, then the drive
  ITEMIDLIST* parent = g_t::get_parent_idlist(drive);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(g_t::get_parent_idlist(parent), nullptr);  // "My Computer" alone
  g_t::free_idlist(parent);
  EXPECT_EQ(g_t::get_parent_idlist(nullptr), nullptr);
}

TEST_F(idlist_test, file_system_paths_of_items) {
  wchar_t path[512];
  EXPECT_TRUE(g_t::get_path_from_idlist(parse(L"C:\\"), path));
  EXPECT_STREQ(path, L"C:");
  EXPECT_TRUE(g_t::get_path_from_idlist(parse(base + L"sub"), path));
  EXPECT_EQ(std::wstring(path), base + L"sub");
  ITEMIDLIST* computer = nullptr;
  ASSERT_HRESULT_SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer));
  EXPECT_FALSE(g_t::get_path_from_idlist(computer, path));
  ::CoTaskMemFree(computer);
}

TEST_F(idlist_test, buffer_is_inline_until_510_bytes) {
  ITEMIDLIST* a = parse(base + L"sub\\a.txt");
  g_t::idlist_buffer_t buf(a);
  EXPECT_EQ(buf.size, g_t::idlist_size(a));
  EXPECT_EQ(buf.capacity, g_t::idlist_buffer_t::inline_capacity);
  // The last item id (the file's own) lies in the copy, not in the source list.
  ASSERT_NE(buf.last, nullptr);
  const BYTE* source_last = reinterpret_cast<const BYTE*>(::ILFindLastID(a));
  EXPECT_EQ(reinterpret_cast<const BYTE*>(buf.last), buf.ptr + (source_last - reinterpret_cast<const BYTE*>(a)));
  EXPECT_TRUE(::ILIsEqual(buf.get(), a));

  // Grow past the inline buffer by appending copies of the list's items.
  UINT n = buf.size;
  std::vector<BYTE> items(reinterpret_cast<BYTE*>(a), reinterpret_cast<BYTE*>(a) + n);
  while (buf.size <= g_t::idlist_buffer_t::inline_capacity) buf.append(items.data(), n);
  EXPECT_EQ(buf.capacity, buf.size);
  EXPECT_NE(buf.last, nullptr);
  g_t::idlist_buffer_t copy = buf;
  EXPECT_NE(copy.ptr, buf.ptr);
  EXPECT_EQ(copy.size, buf.size);
  buf.assign(nullptr, 0);
  EXPECT_EQ(buf.ptr, nullptr);
}

TEST_F(idlist_test, the_desktops_list_of_only_a_terminator_is_not_an_empty_buffer) {
  const BYTE terminator[2] = {0, 0};
  g_t::idlist_buffer_t buf;
  buf.assign(terminator, 0);
  ASSERT_NE(buf.ptr, nullptr);
  EXPECT_EQ(buf.size, 0u);
  EXPECT_EQ(buf.get()->mkid.cb, 0);
  g_t::idlist_buffer_t copy = buf;  // copies keep the list
  EXPECT_NE(copy.ptr, nullptr);
  g_t::idlist_buffer_t other;
  other = buf;
  EXPECT_NE(other.ptr, nullptr);
  g_t::idlist_buffer_t from_list(reinterpret_cast<const ITEMIDLIST*>(terminator));
  EXPECT_NE(from_list.ptr, nullptr);
  EXPECT_EQ(g_t::idlist_buffer_t(nullptr).ptr, nullptr);
}

}  // namespace
