// Profile files in a folder: save, load and rename, names that cannot be file names, and failures
// that must leave the old file as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/app_name.h"
#include "core/settings/ch_div_params.h"
#include "core/settings/chd_file.h"
#include "tests/core/settings/chd_test_support.h"
#include "tests/support/folder_files.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::bytes_t;
using g_t::test::files_in;
using g_t::test::read_file_bytes;
using g_t::test::serialized;

// Runs save, load and rename against real files and checks both the profile in memory and what the
// folder holds afterwards. Most tests share the chd_store fixture, which points dir at a folder
// inside a sandbox; the last one uses the per-user folder through the overloads without a folder.
// A profile's name is its file name without ".chd" and is not in the bytes, so load sets it from
// its argument. After a failed operation the folder listing shows whether stray files were left.
bool exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The framework builds a new fixture for each test, so no files carry over. sandbox must stay
// declared before dir, which is initialised from it.
struct chd_store : ::testing::Test {
  g_t::test::sandbox_t sandbox{"chd"};
  std::wstring dir = sandbox.dir() + L"profiles\\";  // not there yet: save makes it
};

TEST_F(chd_store, a_saved_profile_loads_back_equal_and_the_file_holds_its_bytes) {
  ch_div_params_t p = g_t::test::changed_profile();
  ASSERT_TRUE(p.save(dir));
  EXPECT_EQ(g_t::test::to_bytes(read_file_bytes(dir + p.name + L".chd")), serialized(p));
  ch_div_params_t r;
  ASSERT_TRUE(r.load(dir, p.name.c_str()));
  EXPECT_EQ(r, p);
  EXPECT_EQ(serialized(r), serialized(p));
  // Saving again replaces the file and leaves nothing else behind.
  p.ways = 1;
  ASSERT_TRUE(p.save(dir));
  ASSERT_TRUE(r.load(dir, p.name.c_str()));
  EXPECT_EQ(r.ways, 1u);
  EXPECT_EQ(files_in(dir), std::vector<std::wstring>{p.name + L".chd"});
}

TEST_F(chd_store, a_save_that_cannot_replace_the_file_fails_and_keeps_the_old_one) {
  ch_div_params_t p;
  p.name = L"Held";
  ASSERT_TRUE(p.save(dir));
  const std::string before = read_file_bytes(dir + L"Held.chd");
  // Share mode 0 keeps everyone else from opening the file, so save cannot replace it. The handle
  // has to be closed before the read below, which would be locked out too.
  HANDLE held = ::CreateFileW((dir + L"Held.chd").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  p.ways = 1;
  EXPECT_FALSE(p.save(dir));
  ::CloseHandle(held);
  EXPECT_EQ(read_file_bytes(dir + L"Held.chd"), before);
  EXPECT_EQ(files_in(dir), std::vector<std::wstring>{L"Held.chd"});
}

TEST_F(chd_store, a_folder_in_place_of_the_file_makes_save_fail) {
  ch_div_params_t p;
  p.name = L"Blocked";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  ::CreateDirectoryW((dir + L"Blocked.chd").c_str(), nullptr);
  EXPECT_FALSE(p.save(dir));
  // The folder named Blocked.chd is still there; files_in lists files only, so an empty list means
  // save left nothing behind.
  EXPECT_EQ(files_in(dir), std::vector<std::wstring>{});
}

TEST_F(chd_store, names_that_are_not_single_file_names_are_refused) {
  // Path separators, dot names, drive and stream colons, wildcards, a control character and device
  // names, the last also in lower case, with an extension and with a trailing space.
  const wchar_t* bad[] = {L"a\\b", L"a/b", L"..\\up", L"..", L".", L"C:x", L"C:", L"a:b", L"a*b", L"a?b",
                          L"a<b", L"a>b", L"a|b", L"a\"b", L"a\tb", L"CON", L"con", L"Nul.txt", L"lpt1", L"COM9 "};
  // With a real file to move, a refused rename can only be due to the new name.
  ch_div_params_t existing;
  existing.name = L"Kept";
  ASSERT_TRUE(existing.save(dir));
  for (const wchar_t* name : bad) {
    EXPECT_FALSE(g_t::is_valid_profile_name(name)) << name;
    ch_div_params_t p;
    p.name = name;
    EXPECT_FALSE(p.save(dir)) << name;
    EXPECT_FALSE(existing.rename(dir, name)) << name;
    EXPECT_EQ(existing.name, L"Kept");
    EXPECT_FALSE(p.load(dir, name)) << name;
  }
  EXPECT_EQ(files_in(dir), std::vector<std::wstring>{L"Kept.chd"});
  EXPECT_EQ(files_in(sandbox.dir()), std::vector<std::wstring>{L"app_name.ini"});
  // Near misses that must pass: dots inside a name, COM0, and a word that merely begins with a
  // device name.
  for (const wchar_t* name : {L"Room A", L"a..b", L"Mk. II", L"COM0", L"console", L"\u30b9\u30bf\u30b8\u30aa"})
    EXPECT_TRUE(g_t::is_valid_profile_name(name)) << name;
}

TEST_F(chd_store, rename_moves_the_file_and_takes_the_new_name) {
  ch_div_params_t p = g_t::test::changed_profile();
  p.name = L"Old";
  ASSERT_TRUE(p.save(dir));
  ASSERT_TRUE(p.rename(dir, L"New"));
  EXPECT_EQ(p.name, L"New");
  EXPECT_EQ(files_in(dir), std::vector<std::wstring>{L"New.chd"});
  ch_div_params_t r;
  ASSERT_TRUE(r.load(dir, L"New"));
  EXPECT_EQ(r, p);
}

TEST_F(chd_store, rename_onto_an_existing_profile_fails_and_keeps_both_files) {
  ch_div_params_t a, b;
  a.name = L"A";
  b.name = L"B";
  // The different ways value tells the files apart later: 1 is B's, 3 is the default in A.
  b.ways = 1;
  ASSERT_TRUE(a.save(dir));
  ASSERT_TRUE(b.save(dir));
  EXPECT_FALSE(a.rename(dir, L"B"));
  EXPECT_EQ(a.name, L"A");
  ch_div_params_t r;
  ASSERT_TRUE(r.load(dir, L"B"));
  EXPECT_EQ(r.ways, 1u);
  ASSERT_TRUE(r.load(dir, L"A"));
  EXPECT_EQ(r.ways, 3u);
  // This profile was never saved, so there is no file to move and the name must stay.
  ch_div_params_t missing;
  missing.name = L"Missing";
  EXPECT_FALSE(missing.rename(dir, L"C"));
  EXPECT_EQ(missing.name, L"Missing");
}

TEST_F(chd_store, load_refuses_missing_unknown_and_oversized_files) {
  ch_div_params_t r = g_t::test::changed_profile();
  const bytes_t before = serialized(r);
  EXPECT_FALSE(r.load(dir, L"Nothing"));
  EXPECT_EQ(serialized(r), before);
  // The name is compared separately because serialized() does not cover it. A missing file leaves
  // even the name alone, unlike the refused version below.
  EXPECT_EQ(r.name, g_t::test::changed_profile().name);

  bytes_t v59 = serialized(ch_div_params_t());
  v59[0] = 59;
  g_t::test::write_file_bytes(dir + L"Future.chd", std::string(v59.begin(), v59.end()));
  EXPECT_FALSE(r.load(dir, L"Future"));
  EXPECT_EQ(r.name, L"Future");  // the name is taken once the file is open
  r.name = g_t::test::changed_profile().name;
  EXPECT_EQ(serialized(r), before);

  std::string big(g_t::max_chd_file_size + 1, '\0');
  // A valid version number leaves the size, one byte over the limit, as the reason for refusal.
  big[0] = 58;
  g_t::test::write_file_bytes(dir + L"Big.chd", big);
  EXPECT_FALSE(r.load(dir, L"Big"));
}

TEST_F(chd_store, a_cut_file_loads_what_it_holds) {
  ch_div_params_t p = g_t::test::changed_profile();
  bytes_t b = serialized(p);
  ::CreateDirectoryW(dir.c_str(), nullptr);
  // 20 bytes reach exactly to the end of acc, the fifth 4-byte field; lp_option would start at 20.
  // The changed ways (4) and acc (0) differ from the defaults 3 and 1, so they must come from the
  // file.
  g_t::test::write_file_bytes(dir + L"Cut.chd", std::string(b.begin(), b.begin() + 20));
  ch_div_params_t r;
  ASSERT_TRUE(r.load(dir, L"Cut"));
  EXPECT_EQ(r.name, L"Cut");
  EXPECT_EQ(r.ways, p.ways);
  EXPECT_EQ(r.acc, p.acc);
  EXPECT_EQ(r.lp_option[0], 0u);  // beyond the cut
  EXPECT_TRUE(r.output.empty());
}

TEST(chd_store_default_folder, profiles_live_in_the_ch_div_folder_of_the_per_user_folder) {
  EXPECT_EQ(g_t::ch_div_dir(), g_t::get_user_dir() + L"ch_div\\");
  // Process id and tick count keep these names apart from the user's own profiles and from other
  // test runs.
  std::wstring stamp = std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(::GetTickCount());
  ch_div_params_t p;
  p.name = L"chd_test_" + stamp;
  p.bits = 32;
  ASSERT_TRUE(p.save());
  EXPECT_TRUE(exists(g_t::ch_div_dir() + p.name + L".chd"));
  // rename updates p.name, so the load and the delete below both address the renamed file.
  ASSERT_TRUE(p.rename((L"chd_test_renamed_" + stamp).c_str()));
  ch_div_params_t r;
  ASSERT_TRUE(r.load(p.name.c_str()));
  EXPECT_EQ(r, p);
  ::DeleteFileW((g_t::ch_div_dir() + p.name + L".chd").c_str());
}

}  // namespace
