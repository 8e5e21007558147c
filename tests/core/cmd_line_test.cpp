// Command-line decoding and the text of forwarded command lines.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/app/app_window.h"
#include "core/app/cmd_line.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::cmd_mode_t;

// Flags are matched without regard to case and only in the order /f, /v, /p, the last one matched
// giving the mode. So "/f /v /p" ends as player, while in "/v /f pic.jpg" the /f comes too late
// and stays in args as if it were a path, as an unknown /x does.
TEST(cmd_line, flags_and_paths) {
  struct {
    const wchar_t* text;
    // True in just the rows whose args are empty, with or without a flag.
    bool default_open;
    cmd_mode_t mode;
    // What is left after the program name and the matched flags; a quoted path arrives without its
    // quotes and with its spaces kept.
    std::vector<std::wstring> args;
  } cases[] = {
      {L"prog.exe", true, cmd_mode_t::none, {}},
      {L"", true, cmd_mode_t::none, {}},
      {L"prog.exe /f", true, cmd_mode_t::filer, {}},
      {L"prog.exe /F x", false, cmd_mode_t::filer, {L"x"}},
      {L"prog.exe /P a.mp3 b.mp3", false, cmd_mode_t::player, {L"a.mp3", L"b.mp3"}},
      {L"prog.exe /f /v pic.jpg", false, cmd_mode_t::viewer, {L"pic.jpg"}},
      {L"prog.exe /v /f pic.jpg", false, cmd_mode_t::viewer, {L"/f", L"pic.jpg"}},
      {L"prog.exe /f /v /p", true, cmd_mode_t::player, {}},
      {L"prog.exe /p /v x", false, cmd_mode_t::player, {L"/v", L"x"}},
      {L"prog.exe a.jpg b.jpg", false, cmd_mode_t::none, {L"a.jpg", L"b.jpg"}},
      {L"\"C:\\Program Files\\p.exe\" \"C:\\My Files\\a b.jpg\"", false, cmd_mode_t::none, {L"C:\\My Files\\a b.jpg"}},
      {L"prog.exe /x", false, cmd_mode_t::none, {L"/x"}},
  };
  for (auto& c : cases) {
    g_t::cmd_line_t got = g_t::parse_cmd_line(c.text);
    EXPECT_EQ(got.default_open, c.default_open) << c.text;
    EXPECT_EQ(got.mode, c.mode) << c.text;
    EXPECT_EQ(got.args, c.args) << c.text;
  }
}

// What the main windows would be asked to open, with real paths in a sandbox folder.
class open_request_test : public ::testing::Test {
 protected:
  g_t::test::sandbox_t box{"cmdline"};
  std::vector<g_t::open_request_t> requests;
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The files must exist, because a path that cannot be made is dropped from the request.
    for (const wchar_t* f : {L"a.mp3", L"b.mp3", L"p.jpg", L"q.jpg"}) g_t::test::write_file_bytes(box.dir() + f, "x");
    // The handler captures this fixture, so TearDown has to clear it before the fixture is
    // destroyed.
    g_t::set_open_request_handler([this](g_t::open_request_t&& r) { requests.push_back(std::move(r)); });
  }
  void TearDown() override { g_t::set_open_request_handler(nullptr); }
  // The leading space lets calls be chained after the program name, and the quotes keep a sandbox
  // path with spaces as one argument.
  std::wstring q(const wchar_t* name) { return L" \"" + box.dir() + name + L"\""; }
};

// b.mp3 is named before a.mp3 so that a sorted result would fail, and the missing file sits
// between them to show that the paths after it are still taken.
TEST_F(open_request_test, player_mode_keeps_valid_paths_in_order_and_skips_invalid_ones) {
  g_t::do_cmd_line((L"prog.exe /P" + q(L"b.mp3") + q(L"missing.mp3") + q(L"a.mp3")).c_str());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].mode, cmd_mode_t::player);
  ASSERT_EQ(requests[0].paths.size(), 2u);
  EXPECT_STREQ(requests[0].paths[0].get_fs_path(), (box.dir() + L"b.mp3").c_str());
  EXPECT_STREQ(requests[0].paths[1].get_fs_path(), (box.dir() + L"a.mp3").c_str());
}

TEST_F(open_request_test, mode_none_opens_only_the_first_path) {
  g_t::do_cmd_line((L"prog.exe" + q(L"p.jpg") + q(L"q.jpg")).c_str());
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].paths.size(), 1u);
  EXPECT_STREQ(requests[0].paths[0].get_fs_path(), (box.dir() + L"p.jpg").c_str());
}

// Arguments that all fail give no request at all, not even one for the default open, both with a
// mode flag and without.
TEST_F(open_request_test, nothing_is_opened_when_no_path_can_be_made) {
  g_t::do_cmd_line((L"prog.exe /v" + q(L"missing1.jpg") + q(L"missing2.jpg")).c_str());
  g_t::do_cmd_line((L"prog.exe" + q(L"missing.jpg")).c_str());
  EXPECT_TRUE(requests.empty());
}

TEST_F(open_request_test, no_arguments_and_a_lone_flag_ask_for_the_default_open) {
  g_t::do_cmd_line(L"prog.exe");
  // A lone flag still sends a request, with default_open set and no paths.
  g_t::do_cmd_line(L"prog.exe /f");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].default_open);
  EXPECT_TRUE(requests[1].default_open);
  EXPECT_TRUE(requests[1].paths.empty());
}

// The count is in bytes, not characters: 16 bytes cover the 8 characters of "prog.exe", and 1 byte
// is less than one wchar_t, so it is refused and the text stays empty.
TEST(forwarded_cmd_line, text_ends_at_the_first_nul_or_the_byte_count) {
  wchar_t data[] = L"prog.exe /v x\0garbage";
  struct { DWORD bytes; bool ok; std::wstring text; } cases[] = {
      {sizeof data, true, L"prog.exe /v x"},
      {8 * sizeof(wchar_t), true, L"prog.exe"},  // no NUL inside the count
      {1, false, L""},
      {0, false, L""},
  };
  for (auto& c : cases) {
    COPYDATASTRUCT cds = {g_t::forwarded_cmd_line_tag, c.bytes, data};
    std::wstring text;
    EXPECT_EQ(g_t::app_window_t::read_forwarded_text(&cds, text), c.ok) << c.bytes;
    EXPECT_EQ(text, c.text) << c.bytes;
  }
  // A count of 10 with no data behind it must be refused before anything is read.
  COPYDATASTRUCT no_data = {g_t::forwarded_cmd_line_tag, 10, nullptr};
  std::wstring text;
  EXPECT_FALSE(g_t::app_window_t::read_forwarded_text(&no_data, text));
}

}  // namespace
