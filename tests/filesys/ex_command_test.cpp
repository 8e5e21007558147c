// External commands run through a stand-in program that records the arguments it was given: the
// expanded template, the items' texts in order and whole whatever characters they hold, and archive
// members passed as their texts or as extracted files.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <cwchar>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/shell/ex_command.h"
#include "tests/filesys/archive_support.h"
#include "tests/filesys/filesys_test_support.h"

namespace {

using g_t::filesys_t;
using g_t::path_t;
using g_t::test::archive_run_t;
using g_t::test::count_of;
using g_t::test::tiny_archive;
using args_t = std::vector<std::wstring>;

constexpr int command = 3;

// Waits for the stand-in's record in `dir` and returns what it holds: its own name, then its arguments.
args_t await_record(const std::wstring& dir) {
  const std::wstring record = dir + L"args_echo.txt";
  for (int waited = 0; waited < 30000 && ::GetFileAttributesW(record.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 20)
    ::Sleep(20);
  std::string bytes = g_t::test::read_file_bytes(record);
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  args_t args;
  for (size_t at = 0, end; (end = text.find(L'\0', at)) != std::wstring::npos; at = end + 1)
    args.push_back(text.substr(at, end - at));
  return args;
}

void set_command(const std::wstring& text, bool extract) {
  g_t::config_params_t::inst()->with_lock([&](g_t::config_params_t& c) {
    wcsncpy(c.commands[command][1], text.c_str(), g_t::config_text_capacity - 1);
    c.commands_expand[command] = extract;
  });
}

class ex_command : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ::SetEnvironmentVariableW(L"VELKIN_ECHO_HOME", a.dir.substr(0, a.dir.size() - 1).c_str());
    a.run.files.box.install(L"args_echo.exe");
    set_command(L"\"%VELKIN_ECHO_HOME%\\args_echo.exe\" fixed", false);
  }
  void TearDown() override { set_command(L"", false); }

  // Runs the command on the paths and waits for the program's record; its arguments after its name.
  args_t run(std::vector<path_t*> paths) {
    ::DeleteFileW((a.dir + L"args_echo.txt").c_str());
    g_t::ex_command_t::execute(command, paths.data(), static_cast<int>(paths.size()));
    args_t args = await_record(a.dir);
    EXPECT_FALSE(args.empty()) << "the program left no record";
    if (args.empty()) return args;
    EXPECT_EQ(args[0], a.dir + L"args_echo.exe");
    args.erase(args.begin());
    return args;
  }

  path_t fast(const std::wstring& text) {
    path_t p;
    EXPECT_TRUE(fs->make_path_fast(p, text.c_str()));
    return p;
  }

  g_t::test::window_scope_t window{0};
  archive_run_t a{"ex_command"};
  filesys_t* fs = a.fs;
};

TEST_F(ex_command, no_items_give_the_expanded_template_however_long_it_expands) {
  EXPECT_EQ(run({}), args_t{L"fixed"});

  const std::wstring long_text(700, L'x');
  ::SetEnvironmentVariableW(L"VELKIN_ECHO_LONG", long_text.c_str());
  set_command(L"\"%VELKIN_ECHO_HOME%\\args_echo.exe\" %VELKIN_ECHO_LONG% end", false);
  EXPECT_EQ(run({}), (args_t{long_text, L"end"}));
}

TEST_F(ex_command, a_command_without_a_program_does_not_run_its_first_item) {
  set_command(L"  ", false);
  path_t program = fast(a.dir + L"args_echo.exe");
  std::vector<path_t*> items{&program};
  g_t::ex_command_t::execute(command, items.data(), 1);
  ::Sleep(2000);
  EXPECT_EQ(::GetFileAttributesW((a.dir + L"args_echo.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ex_command, items_become_one_whole_argument_each_in_their_order) {
  std::vector<path_t> files;
  for (const wchar_t* name : {L"one.txt", L"with space.txt", L"three.txt"}) files.push_back(fast(a.file(name, "x")));
  EXPECT_EQ(run({&files[0], &files[1], &files[2]}),
            (args_t{L"fixed", a.dir + L"one.txt", a.dir + L"with space.txt", a.dir + L"three.txt"}));

  // Playlist folders may be named with quotes and backslashes, which the quoting must carry through.
  std::vector<path_t> nodes;
  std::vector<path_t*> pointers;
  args_t expected{L"fixed"};
  for (const wchar_t* name : {L"say \"hi\"", L"ends in a backslash\\", L"two\\\\\"quotes\"", L"a\\b c", L"\""}) {
    nodes.emplace_back();
    ASSERT_TRUE(fs->make_path_from_pl_item(nodes.back(), g_t::test::add_folder(a.tree.root, name)));
    expected.push_back(fs->get_unique_path(&nodes.back()));
  }
  for (path_t& node : nodes) pointers.push_back(&node);
  EXPECT_EQ(run(pointers), expected);
}

TEST_F(ex_command, a_member_is_passed_as_its_text_or_as_one_extracted_file) {
  const std::wstring archive = a.file(L"doc.tarc", tiny_archive({{"pages/p1.txt", "page one"}}));
  path_t member = fast(archive + L"\\pages\\p1.txt");
  EXPECT_EQ(run({&member}), (args_t{L"fixed", archive + L"\\pages\\p1.txt"}));

  set_command(L"\"%VELKIN_ECHO_HOME%\\args_echo.exe\"", true);
  const size_t extracted = count_of(a.plugin_log(), "GetFile ");
  args_t first = run({&member});
  args_t second = run({&member});
  ASSERT_EQ(first.size(), 1u) << a.plugin_log();
  EXPECT_EQ(second, first);
  EXPECT_EQ(count_of(a.plugin_log(), "GetFile "), extracted + 1);
  EXPECT_EQ(g_t::test::read_file_bytes(first[0]), "page one");
  EXPECT_EQ(first[0].substr(first[0].size() - 4), L".txt");  // named after the member

  // A file that is no member is passed as itself.
  path_t plain = fast(a.file(L"plain.txt", "p"));
  EXPECT_EQ(run({&plain, &member}), (args_t{a.dir + L"plain.txt", first[0]}));
}

// A host that names a file outside the temporary folder for every extraction: the member is left out
// and nothing enters the cache of extracted members.
TEST(ex_command_hostile, a_member_whose_extraction_names_an_outside_file_is_left_out) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  g_t::test::window_scope_t window{0};
  archive_run_t a{"ex_hostile", g_t::test::host_kind_t::hostile, "path C:\\windows\\win.ini\n"};
  filesys_t* fs = a.fs;
  a.run.files.box.install(L"args_echo.exe");
  set_command(L"\"" + a.dir + L"args_echo.exe\" fixed", true);
  const std::wstring archive = a.file(L"h.tarc", "anything");
  path_t member;
  ASSERT_TRUE(fs->make_path_fast(member, (archive + L"\\" + std::wstring(400, L'a')).c_str()));
  std::vector<path_t*> items{&member};
  g_t::ex_command_t::execute(command, items.data(), 1);
  EXPECT_EQ(await_record(a.dir), (args_t{a.dir + L"args_echo.exe", L"fixed"}));
  EXPECT_EQ(fs->get_cache2(member.path.c_str()), nullptr);
  set_command(L"", false);
}

}  // namespace
