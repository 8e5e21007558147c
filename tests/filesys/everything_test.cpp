// The Everything search client against a stand-in of the tool in its own process: the query bytes
// as the tool receives them, saved searches turned into queries and their results into items, the two
// waits, and a tool that is missing, suspended, slow, hung, refusing, confused about ids or sending
// damaged lists.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "filesys/search/everything_list.h"
#include "filesys/search/everything_t.h"
#include "filesys/filesys_t.h"
#include "tests/core/async_support.h"
#include "tests/filesys/everything_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::EVERYTHING_IPC_LISTW;
using g_t::everything_t;
using g_t::filesys_t;
using g_t::path_t;
using g_t::test::everything_stand_in_t;

// The client hands out its reply as one block to be released with free, so the default deleter
// would not match.
struct list_free_t {
  void operator()(EVERYTHING_IPC_LISTW* list) const { std::free(list); }
};
using list_ptr_t = std::unique_ptr<EVERYTHING_IPC_LISTW, list_free_t>;

std::string utf8(const std::wstring& w) { return g_t::test::utf8(w.c_str()); }

// The file names of a reply, in its order.
std::vector<std::wstring> names_of(const EVERYTHING_IPC_LISTW* list) {
  // Reads through the accessors of everything_list; the caller must pass a list that isn't null.
  std::vector<std::wstring> out;
  for (uint32_t i = 0; i < g_t::everything_list::count(list); ++i) out.push_back(g_t::everything_list::item(list, i).name);
  return out;
}

// The query has a 32-bit field for the reply window. Window handles have 32 significant bits even
// in a 64-bit process, so the cut loses nothing.
uint32_t window_bits() {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(everything_t::inst()->window.get()));
}

// The unsigned subtraction stays right when the tick count wraps to zero between the two readings.
DWORD elapsed_since(DWORD start) { return ::GetTickCount() - start; }

struct listing_t {
  std::vector<filesys_t::gc_result_t*> items;
  ~listing_t() { filesys_t::gc_result_t::free_all(items); }
};

class everything_client : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A fatal failure in SetUp keeps the test body from running, so the tests can assume that the
    // tool is there.
    ASSERT_TRUE(tool.window());
  }
  // Takes ownership of the reply. Null means that the search gave nothing, while an answer without
  // results is a list with a count of 0.
  list_ptr_t search(const wchar_t* text, bool match_path = false, bool regex = false) {
    return list_ptr_t(everything_t::inst()->search(text, match_path, regex));
  }
  // The query that the tool received last.
  everything_stand_in_t::query_t last_query() {
    auto all = tool.queries();
    // Without any query the result is an empty one, whose text is empty and whose fields read as
    // 0, so polling with it is possible before the first query arrives.
    return all.empty() ? everything_stand_in_t::query_t{} : all.back();
  }
  // Whether the tool has logged its answer to a query (it logs once its send has returned).
  bool answered(uint32_t id) {
    // Polls the log for up to five seconds, so false can also mean that the tool is still busy.
    return g_t::test::wait_until(5000, [&] {
      for (auto& a : tool.answers())
        if (a.id == id) return true;
      return false;
    });
  }
  std::vector<everything_stand_in_t::answer_t> answers(size_t count) {
    // The result of the wait is ignored: after a timeout the answers logged so far are returned,
    // and callers check the count themselves.
    g_t::test::wait_until(5000, [&] { return tool.answers().size() >= count; });
    return tool.answers();
  }

  // Declared before tool, which needs the directory. Destruction runs the other way round, so the
  // process is ended before the sandbox object goes.
  g_t::test::sandbox_t box{"everything"};
  everything_stand_in_t tool{g_t::without_long_prefix(box.dir())};
};

TEST_F(everything_client, a_query_reaches_the_tool_as_window_id_flags_offset_limit_and_text) {
  // Matching the path adds 4 to the flags and a regular expression adds 8, so both together give
  // 12.
  struct {
    const wchar_t* text;
    bool match_path, regex;
    uint32_t flags;
  } cases[] = {
      {L"abc", false, false, 0}, {L"abc", true, false, 4}, {L"abc", false, true, 8},
      {L"abc", true, true, 12},  {L"日本 語", false, false, 0}, {L"", false, false, 0},
  };
  uint32_t previous_id = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << utf8(c.text) << " " << c.match_path << c.regex);
    size_t before = tool.queries().size();
    list_ptr_t reply = search(c.text, c.match_path, c.regex);
    ASSERT_TRUE(reply);  // an empty list
    EXPECT_EQ(g_t::everything_list::count(reply.get()), 0u);
    auto queries = tool.queries();
    ASSERT_EQ(queries.size(), before + 1);
    const auto& q = queries.back();
    EXPECT_EQ(q.copy_data, 2u);
    EXPECT_EQ(q.wparam, window_bits());
    // Twenty bytes of fields, two bytes for each character and two for the terminator: "abc" takes
    // 20 + 6 + 2 = 28.
    EXPECT_EQ(q.block.size(), 20 + 2 * wcslen(c.text) + 2);
    EXPECT_EQ(q.field(0), window_bits());
    EXPECT_EQ(q.field(8), c.flags);
    EXPECT_EQ(q.field(12), 0u);
    EXPECT_EQ(q.field(16), 20000u);
    EXPECT_EQ(q.text(), c.text);
    // Ids go up by one with each search. The first case has no predecessor, which a previous_id of
    // 0 stands for.
    if (previous_id) {
      EXPECT_EQ(q.field(4), previous_id + 1);
    }
    previous_id = q.field(4);
  }
  // The whole block of "abc" without flags, field by field.
  search(L"abc");
  std::vector<uint8_t> expected;
  // Appends the five header fields in memory order: window, id, flags, offset and limit. The id is
  // one above that of the last table case, because the search just before was the next one.
  for (uint32_t v : {window_bits(), previous_id + 1, 0u, 0u, 20000u}) expected.insert(expected.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
  for (uint8_t b : {uint8_t{'a'}, uint8_t{0}, uint8_t{'b'}, uint8_t{0}, uint8_t{'c'}, uint8_t{0}, uint8_t{0}, uint8_t{0}})
    expected.push_back(b);
  EXPECT_EQ(last_query().block, expected);
  EXPECT_EQ(last_query().block.size(), 28u);
}

TEST_F(everything_client, a_saved_search_is_sent_with_slashes_spaces_and_question_marks_rewritten) {
  filesys_t* fs = filesys_t::inst();
  // A leading question mark is removed and sets 8, a slash becomes a backslash and sets 4, and the
  // wide space U+3000 becomes a plain one without a flag. "?a/b" followed by a wide space and "c"
  // therefore gives 8 + 4 = 12. A question mark at the end is ordinary text.
  struct {
    const wchar_t* saved;
    const wchar_t* sent;
    uint32_t flags;
  } cases[] = {
      {L"plain", L"plain", 0},       {L"?x.*y", L"x.*y", 8},        {L"a/b", L"a\\b", 4},
      {L"a\u3000b", L"a b", 0},      {L"?a/b\u3000c", L"a\\b c", 12}, {L"x?", L"x?", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(utf8(c.saved));
    path_t saved;
    ASSERT_TRUE(fs->make_path(saved, (std::wstring(L"<Everything>\\") + c.saved).c_str()));
    ASSERT_EQ(saved.kind, 2);
    listing_t out;
    // No answers are configured, so the tool replies with an empty list. The listing then succeeds
    // with no items, which differs from the false of a search that got no reply.
    ASSERT_TRUE(fs->get_children(&saved, &out.items, sizeof(path_t), false));
    EXPECT_TRUE(out.items.empty());
    EXPECT_EQ(last_query().text(), c.sent);
    EXPECT_EQ(last_query().field(8), c.flags);
  }
}

TEST_F(everything_client, results_list_folders_first_each_group_in_the_tools_order) {
  filesys_t* fs = filesys_t::inst();
  fs->susie_archive_exts.set({L".zip"});
  std::wstring dir = g_t::without_long_prefix(box.dir());
  ::CreateDirectoryW((dir + L"found").c_str(), nullptr);
  g_t::test::write_file_bytes(dir + L"found\\inner.txt", "x");
  // Drops the trailing backslash, since the client joins folder and name with one of its own.
  std::wstring parent = dir.substr(0, dir.size() - 1);
  tool.configure("when\tq\n"
                 "item\t0\tC:\\p\tfile1.txt\n"
                 "item\t1\tC:\\p\tfolderA\n"
                 "item\t0\tC:\\p\tlink.LNK\n"
                 "item\t2\t\tD:\n"
                 "item\t0\tC:\\p\tpack.zip\n"
                 "item\t0\t\tbare.txt\n"
                 "item\t1\t" + utf8(parent) + "\tfound\n");
  path_t saved;
  ASSERT_TRUE(fs->make_path(saved, L"<Everything>\\q"));
  const std::wstring found = L"<Everything>\\q\\<" + parent + L"\\found>";
  struct row_t {
    std::wstring text;
    uint32_t attributes;
    bool archive;
  };
  const row_t folder_a = {L"<Everything>\\q\\<C:\\p\\folderA>", 0x20000800, false};
  const row_t volume = {L"<Everything>\\q\\<D:>", 0x20000800, false};
  const row_t pack = {L"<Everything>\\q\\<C:\\p\\pack.zip>", 0x20000800, true};
  const row_t real = {found, 0x20000800, false};
  const row_t file1 = {L"<Everything>\\q\\<C:\\p\\file1.txt>", 0x800, false};
  // The extension is in capitals, so shortcuts have to be recognised without regard to case.
  const row_t link = {L"<Everything>\\q\\<C:\\p\\link.LNK>", 0x10000 | 0x400 | 0x800, false};
  const row_t bare = {L"<Everything>\\q\\<bare.txt>", 0x800, false};
  // The tool sends file1, folderA, link, D:, pack, bare, found. In the full listing the shortcut
  // goes with the files. With folders only it counts as a folder and takes its place in the tool's
  // order, between folderA and D:, while the two plain files drop out.
  struct {
    bool folders_only;
    std::vector<row_t> rows;
  } cases[] = {
      {false, {folder_a, volume, pack, real, file1, link, bare}},
      {true, {folder_a, link, volume, pack, real}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.folders_only);
    listing_t out;
    ASSERT_TRUE(fs->get_children(&saved, &out.items, sizeof(path_t), c.folders_only));
    ASSERT_EQ(out.items.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      path_t& p = out.items[i]->path;
      EXPECT_EQ(std::wstring(p.path.c_str()), c.rows[i].text) << i;
      EXPECT_EQ(p.kind, 3) << i;
      EXPECT_EQ(p.attributes, c.rows[i].attributes) << i;
      EXPECT_EQ(p.container_len, c.rows[i].archive ? p.path.size() + 1 : 0u) << i;
      EXPECT_EQ(std::wstring(p.disp_name.c_str()), filesys_t::get_filename(c.rows[i].text.c_str())) << i;
    }
  }
  // A result folder lists its children inside the search's text, one component deeper.
  path_t folder;
  // This folder exists on disk, unlike the C:\p entries, so its children can be listed.
  ASSERT_TRUE(fs->make_path(folder, found.c_str()));
  listing_t inner;
  ASSERT_TRUE(fs->get_children(&folder, &inner.items, sizeof(path_t), false));
  ASSERT_EQ(inner.items.size(), 1u);
  EXPECT_EQ(std::wstring(inner.items[0]->path.path.c_str()), found + L"\\inner.txt");
  EXPECT_EQ(inner.items[0]->path.kind, 4);
  fs->susie_archive_exts.set({});
}

TEST_F(everything_client, while_suspended_a_search_gives_nothing_without_asking_the_tool) {
  // The count from before shows that the suspended search sent no query, not merely that its reply
  // was thrown away. The search after resuming proves that nothing stays blocked.
  size_t before = tool.queries().size();
  everything_t::inst()->suspended = 1;
  EXPECT_FALSE(search(L"abc"));
  everything_t::inst()->suspended = 0;
  EXPECT_EQ(tool.queries().size(), before);
  EXPECT_TRUE(search(L"abc"));
}

TEST_F(everything_client, two_searches_answered_in_reverse_order_each_get_their_own_reply) {
  tool.configure("when\tfirst\nmode\tafter\tsecond\nitem\t0\tC:\\a\tone.txt\n"
                 "when\tsecond\nitem\t0\tC:\\b\ttwo.txt\n");
  list_ptr_t first;
  // search blocks its caller, so the first one needs a thread of its own while this thread sends
  // the second.
  std::thread waiting([&] { first = search(L"first"); });
  // The second search may start only after the tool has received the first. Otherwise the ids
  // could be given out in the other order and the comparison at the end would fail.
  ASSERT_TRUE(g_t::test::wait_until(10000, [&] { return last_query().text() == L"first"; }));
  list_ptr_t second = search(L"second");
  // Joining comes before first is read, because the other thread writes it.
  waiting.join();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(names_of(first.get()), std::vector<std::wstring>{L"one.txt"});
  EXPECT_EQ(names_of(second.get()), std::vector<std::wstring>{L"two.txt"});
  auto sent = answers(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_GT(sent[0].id, sent[1].id);  // the second search was answered first
}

TEST_F(everything_client, an_answer_with_another_id_wakes_no_search) {
  tool.configure("when\tq\nmode\tother_id\nitem\t0\tC:\\a\tright.txt\n");
  // The stray answer arrives while this search is waiting. It must be ignored without ending the
  // wait, so that the right one is still taken.
  list_ptr_t reply = search(L"q");
  ASSERT_TRUE(reply);
  EXPECT_EQ(names_of(reply.get()), std::vector<std::wstring>{L"right.txt"});
  auto sent = answers(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, sent[1].id + 1000);  // the stray answer went first
}

TEST_F(everything_client, damaged_lists_and_refusals_give_nothing_before_the_time_limit) {
  const char* forms[] = {"short", "count", "wrapping_count", "name_offset", "path_offset", "unterminated"};
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    tool.configure(std::string("when\tq\nmode\tmalformed\t") + form + "\n");
    DWORD start = ::GetTickCount();
    EXPECT_FALSE(search(L"q"));
    // Staying under nine seconds shows that the search ended on the bad list itself and didn't
    // wait for its time limit.
    EXPECT_LT(elapsed_since(start), 9000u);
    // Waits until the tool's send has returned and been logged, so the next form is configured
    // when this exchange is over.
    EXPECT_TRUE(answered(last_query().field(4)));
  }
  tool.configure("when\tq\nmode\trefuse\n");
  DWORD start = ::GetTickCount();
  EXPECT_FALSE(search(L"q"));
  EXPECT_LT(elapsed_since(start), 9000u);
  // The same list undamaged is taken.
  tool.configure("when\tq\nitem\t0\tC:\\x\tfile.txt\n");
  list_ptr_t reply = search(L"q");
  ASSERT_TRUE(reply);
  EXPECT_EQ(names_of(reply.get()), std::vector<std::wstring>{L"file.txt"});
}

TEST_F(everything_client, an_answer_after_the_time_limit_is_dropped_and_the_next_search_gets_its_own) {
  // The tool takes "late" at once and answers it after 12 s; it answers "next" only after that.
  tool.configure("when\tlate\nmode\tlate\t12000\nitem\t0\tC:\\a\tlate.txt\n"
                 "when\tnext\nmode\tafter\tlate\nitem\t0\tC:\\a\tnext.txt\n");
  DWORD start = ::GetTickCount();
  EXPECT_FALSE(search(L"late"));
  // The search has to wait its time limit out, since the tool accepted the query and is merely
  // silent.
  EXPECT_GE(elapsed_since(start), 9000u);
  uint32_t late_id = last_query().field(4);
  // The tool holds this answer back until the late one has gone out. The late list therefore
  // arrives while this search is waiting, and its id must keep it from being taken.
  list_ptr_t next = search(L"next");
  ASSERT_TRUE(next);
  EXPECT_EQ(names_of(next.get()), std::vector<std::wstring>{L"next.txt"});
  EXPECT_TRUE(answered(late_id));
  EXPECT_TRUE(search(L"after"));
}

TEST_F(everything_client, a_tool_hung_inside_a_query_is_given_up_on_and_later_searches_go_on) {
  tool.configure("when\thang\nmode\thang\t12000\n"
                 "when\tafter\nitem\t0\tC:\\a\tafter.txt\n");
  DWORD hung_for = 0;
  // Runs on its own thread so that another search can be made during the hang. hung_for is read
  // only after the join.
  std::thread hung([&] {
    DWORD start = ::GetTickCount();
    EXPECT_FALSE(search(L"hang"));
    hung_for = elapsed_since(start);
  });
  // Makes sure that the tool is already inside the hanging query; otherwise the next search might
  // reach it first.
  ASSERT_TRUE(g_t::test::wait_until(10000, [&] { return last_query().text() == L"hang"; }));
  uint32_t hang_id = last_query().field(4);
  // Waits behind the hung send, and is given up on in its turn.
  EXPECT_FALSE(search(L"during"));
  hung.join();
  EXPECT_LT(hung_for, 9500u);
  // The hang lasts 12 seconds, longer than the five that one call of answered waits, so the call
  // is repeated until the tool has recovered.
  ASSERT_TRUE(g_t::test::wait_until(20000, [&] { return answered(hang_id); }));
  list_ptr_t after = search(L"after");
  ASSERT_TRUE(after);
  EXPECT_EQ(names_of(after.get()), std::vector<std::wstring>{L"after.txt"});
}

// Without the tool: no stand-in runs.
TEST(everything_without_the_tool, a_search_gives_nothing_at_once) {
  // A running copy of the real tool would answer the search, so the test stops here when such a
  // window exists.
  ASSERT_FALSE(::FindWindowW(L"EVERYTHING_TASKBAR_NOTIFICATION", nullptr));
  DWORD start = ::GetTickCount();
  list_ptr_t reply(everything_t::inst()->search(L"abc", false, false));
  EXPECT_FALSE(reply);
  EXPECT_LT(elapsed_since(start), 5000u);
  path_t saved;
  ASSERT_TRUE(filesys_t::inst()->make_path(saved, L"<Everything>\\abc"));
  listing_t out;
  // Without a reply the listing fails, while an empty answer from a running tool makes it succeed.
  EXPECT_FALSE(filesys_t::inst()->get_children(&saved, &out.items, sizeof(path_t), false));
}

class everything_async : public g_t::test::async_test_t {
 protected:
  g_t::test::sandbox_t box{"everything_async"};
  everything_stand_in_t tool{g_t::without_long_prefix(box.dir())};
};

TEST_F(everything_async, search_async_nob_suspends_only_its_own_operation) {
  ASSERT_TRUE(tool.window());
  tool.configure("when\tslow\nmode\tlate\t1500\nitem\t0\tC:\\a\tslow.txt\n");
  list_ptr_t reply;
  // The operation captures reply by reference and finishes later, so the test must keep running
  // messages until it has answered before reply goes out of scope.
  g_t::a_sync(1, false) << [&] {
    reply.reset(everything_t::inst()->search_async_nob(L"slow", false, false));
    log("answered");
  };
  // The operation waits; the UI thread goes on with other messages meanwhile.
  EXPECT_FALSE(logged("answered"));
  // This message is posted while the answer is still 1.5 seconds away. Its entry comes first in
  // the log only if the UI thread isn't blocked by the search.
  post_action([this] { log("other work"); });
  ASSERT_TRUE(run_until([&] { return logged("answered"); }));
  EXPECT_EQ(events, (std::vector<std::string>{"other work", "answered"}));
  ASSERT_TRUE(reply);
  EXPECT_EQ(names_of(reply.get()), std::vector<std::wstring>{L"slow.txt"});
  // Outside an operation it waits on the calling thread like a plain search.
  list_ptr_t direct(everything_t::inst()->search_async_nob(L"slow", false, false));
  ASSERT_TRUE(direct);
}

}  // namespace
