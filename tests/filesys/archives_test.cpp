// Archives as folders, read through real plug-in hosts with the stand-in archive plug-in: the listing
// cache, nested archives extracted into the file cache, folder levels and member attributes, member
// bytes, archives the ANSI code page cannot spell, and what a hostile host cannot make the file
// system do.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/base/text_utils.h"
#include "filesys/archives/archive_listing.h"
#include "tests/filesys/archive_support.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/japanese_names.h"

namespace {

using g_t::filesys_t;
using g_t::path_t;
using g_t::test::archive_run_t;
using g_t::test::count_of;
using g_t::test::tiny_archive;
using listing_t = filesys_t::file_info_entry_t;

constexpr uint32_t member_folder = SFGAO_FOLDER | SFGAO_READONLY | SFGAO_CANCOPY;  // 0x20040001
constexpr uint32_t listed_folder = member_folder | SFGAO_CANLINK;                 // 0x20040005
constexpr uint32_t listed_file = SFGAO_READONLY | SFGAO_CANLINK | SFGAO_CANCOPY;  // 0x40005

std::string ansi(const std::wstring& text) { return g_t::wide_to_ansi_checked(text.c_str()); }

std::string data_of(filesys_t* fs, path_t& p) {
  int size = 0;
  void* data = fs->get_file_data(&p, &size);
  if (!data) return "<none>";
  std::string bytes(static_cast<const char*>(data), size);
  std::free(data);
  return bytes;
}

std::vector<std::wstring> names_of(const std::vector<filesys_t::gc_result_t*>& children) {
  std::vector<std::wstring> names;
  for (filesys_t::gc_result_t* child : children) names.push_back(child->path.disp_name.c_str());
  return names;
}

class archives : public ::testing::Test {
 protected:
  void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  path_t fast(const std::wstring& text) {
    path_t p;
    EXPECT_TRUE(fs->make_path_fast(p, text.c_str())) << std::string(text.begin(), text.end());
    return p;
  }

  g_t::test::window_scope_t window{0};
  archive_run_t a{"archives"};
  filesys_t* fs = a.fs;
};

TEST_F(archives, a_listing_is_reused_until_its_archive_is_touched_and_an_evicted_one_stays_usable) {
  const std::string one = ansi(a.file(L"one.tarc", tiny_archive({{"b.txt", "b"}, {"a10.txt", "x"}, {"a9.txt", "y"}})));
  listing_t* first = fs->get_archive_info(one.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->plugin_info, "tiny archive");
  // Natural order of the paths inside the archive, not the archive's own.
  ASSERT_EQ(first->members.size(), 3u);
  EXPECT_EQ(first->members[0]->full_path, L"a9.txt");
  EXPECT_EQ(first->members[1]->full_path, L"a10.txt");
  EXPECT_EQ(first->members[2]->full_path, L"b.txt");
  const size_t listed = count_of(a.plugin_log(), "GetArchiveInfo");

  listing_t* again = fs->get_archive_info(one.c_str());
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->ref_count.load(), 3);  // the slot and two callers
  EXPECT_EQ(count_of(a.plugin_log(), "GetArchiveInfo"), listed);
  again->release();

  // A newer write time: a new listing, and every host that may hold the old archive ends.
  std::vector<DWORD> hosts = a.host_ids();
  ASSERT_FALSE(hosts.empty());
  {
    g_t::file_handle_t file(::CreateFileA(one.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.valid());
    FILETIME t;
    ::GetSystemTimeAsFileTime(&t);
    ULARGE_INTEGER later{{t.dwLowDateTime, t.dwHighDateTime}};
    later.QuadPart += 36000000000ull;  // an hour on
    t = {later.LowPart, later.HighPart};
    ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &t));
  }
  listing_t* touched = fs->get_archive_info(one.c_str());
  ASSERT_NE(touched, nullptr);
  EXPECT_NE(touched, first);
  EXPECT_EQ(count_of(a.plugin_log(), "GetArchiveInfo"), listed + 1);
  for (DWORD pid : hosts) EXPECT_TRUE(g_t::test::process_ended(pid)) << pid;
  EXPECT_EQ(first->ref_count.load(), 1);  // only this caller still holds the old listing
  first->release();

  // Three more archives: the oldest of the three kept listings goes, and its holder keeps reading it.
  for (const wchar_t* name : {L"two.tarc", L"three.tarc", L"four.tarc"}) {
    listing_t* other = fs->get_archive_info(ansi(a.file(name, tiny_archive({{"m.txt", "m"}}))).c_str());
    ASSERT_NE(other, nullptr);
    other->release();
  }
  EXPECT_EQ(touched->ref_count.load(), 1);
  EXPECT_EQ(touched->members[2]->full_path, L"b.txt");
  listing_t* relisted = fs->get_archive_info(one.c_str());
  ASSERT_NE(relisted, nullptr);
  EXPECT_NE(relisted, touched);
  EXPECT_EQ(count_of(a.plugin_log(), "GetArchiveInfo"), listed + 5);
  relisted->release();
  touched->release();
}

TEST_F(archives, a_member_of_a_nested_archive_resolves_and_the_inner_archive_is_extracted_once) {
  const std::string inner = tiny_archive({{"deep/x.txt", "inner bytes"}, {"deep/y.txt", "why"}});
  const std::wstring outer =
      a.file(L"outer.t7z", tiny_archive({{"readme.txt", "r"}, {"sub/inner.tarc|7zip_s", inner}}, "T7Z!"));
  const std::wstring text = outer + L"\\sub\\inner.tarc\\deep\\x.txt";

  path_t walked;
  ASSERT_TRUE(fs->make_path(walked, text.c_str()));
  EXPECT_STREQ(walked.disp_name.c_str(), L"x.txt");
  EXPECT_EQ(walked.attributes, listed_file & ~SFGAO_CANLINK);
  EXPECT_EQ(data_of(fs, walked), "inner bytes");
  const std::string log = a.plugin_log();
  EXPECT_EQ(count_of(log, "GetFile "), 2u);  // the inner archive once, then the member

  // The inner archive is a cached file now: resolving again asks the host nothing.
  path_t again;
  ASSERT_TRUE(fs->make_path(again, text.c_str()));
  EXPECT_EQ(again.attributes, walked.attributes);
  EXPECT_EQ(a.plugin_log(), log);
  const std::wstring walked_text = walked.path.c_str();
  const std::wstring inner_key = walked_text.substr(0, walked_text.size() - wcslen(L"\\deep\\x.txt"));
  filesys_t::cache_entry_t* cached = fs->get_cache(inner_key.c_str());
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(g_t::test::read_file_bytes(cached->file), inner);

  // The extracted archive is what a listed archive member is, before its extraction and after it: a
  // read-only folder with its method's bit.
  path_t nested;
  ASSERT_TRUE(fs->make_path(nested, (outer + L"\\sub\\inner.tarc").c_str()));
  EXPECT_STREQ(nested.path.c_str(), inner_key.c_str());
  EXPECT_STREQ(nested.disp_name.c_str(), L"inner.tarc");
  EXPECT_EQ(nested.attributes, member_folder | g_t::ATTR_SEVEN_ZIP);
  EXPECT_EQ(fs->get_attributes_of(&nested), member_folder | g_t::ATTR_SEVEN_ZIP);
  EXPECT_EQ(fast(outer + L"\\sub\\inner.tarc").attributes, member_folder | g_t::ATTR_SEVEN_ZIP);
  EXPECT_EQ(data_of(fs, nested), inner);
  std::vector<filesys_t::gc_result_t*> children;
  ASSERT_TRUE(fs->get_children(&nested, &children, sizeof(path_t), false));
  EXPECT_EQ(names_of(children), std::vector<std::wstring>{L"deep"});
  filesys_t::gc_result_t::free_all(children);

  // The fast resolver of file-system texts reaches the same member.
  path_t quick = fast(text);
  EXPECT_EQ(quick.attributes, walked.attributes);
  EXPECT_EQ(data_of(fs, quick), "inner bytes");
}

TEST_F(archives, an_inner_folder_is_listed_once_and_takes_its_first_members_method) {
  struct row_t {
    const char* magic;
    const wchar_t* ext;
    const char* first_method;
    const char* second_method;
    uint32_t first_bits, second_bits;
  } rows[] = {
      {"TARC", L".tarc", "tarc", "MuPDF", 0, g_t::ATTR_MUPDF},
      {"T7Z!", L".t7z", "7zip_s", "MuPDF", g_t::ATTR_SEVEN_ZIP, g_t::ATTR_MUPDF},
      {"T7Z!", L".t7z", "mupdf", "7zip_s", g_t::ATTR_MUPDF, g_t::ATTR_SEVEN_ZIP},
  };
  int n = 0;
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.first_method);
    const std::wstring archive = a.file(L"twin" + std::to_wstring(++n) + row.ext,
                                        tiny_archive({{std::string("folder/two.txt|") + row.second_method, "2"},
                                                      {std::string("folder/one.txt|") + row.first_method, "1"}},
                                                     row.magic));
    path_t root = fast(archive);
    std::vector<filesys_t::gc_result_t*> level;
    ASSERT_TRUE(fs->get_children(&root, &level, sizeof(path_t), false));
    ASSERT_EQ(names_of(level), std::vector<std::wstring>{L"folder"});
    path_t folder = level[0]->path;
    filesys_t::gc_result_t::free_all(level);
    EXPECT_EQ(folder.attributes, listed_folder | row.first_bits);
    EXPECT_EQ(folder.path.c_str(), archive + L"\\folder");
    EXPECT_EQ(folder.container_len, archive.size() + 1);
    EXPECT_EQ(fs->get_attributes_of(&folder), member_folder | row.first_bits);

    ASSERT_TRUE(fs->get_children(&folder, &level, sizeof(path_t), false));
    ASSERT_EQ(names_of(level), (std::vector<std::wstring>{L"one.txt", L"two.txt"}));
    EXPECT_EQ(level[0]->path.attributes, listed_file | row.first_bits);
    EXPECT_EQ(level[1]->path.attributes, listed_file | row.second_bits);
    EXPECT_EQ(data_of(fs, level[1]->path), "2");
    filesys_t::gc_result_t::free_all(level);

    // Folders only: the level keeps its folder, the folder has no folders.
    ASSERT_TRUE(fs->get_children(&root, &level, sizeof(path_t), true));
    EXPECT_EQ(names_of(level), std::vector<std::wstring>{L"folder"});
    filesys_t::gc_result_t::free_all(level);
    ASSERT_TRUE(fs->get_children(&folder, &level, sizeof(path_t), true));
    EXPECT_TRUE(level.empty());
  }
}

TEST_F(archives, a_member_gives_its_bytes_size_and_type_and_a_missing_member_resolves_to_nothing) {
  const std::wstring archive = a.file(L"bytes.tarc", tiny_archive({{"song.mp3", std::string("\0\1\2 three", 9)}}));
  path_t member = fast(archive + L"\\song.mp3");
  EXPECT_EQ(data_of(fs, member), std::string("\0\1\2 three", 9));
  g_t::file_info_t info;
  ASSERT_TRUE(fs->get_file_info(&member, &info));
  EXPECT_EQ(info.size, 9u);
  EXPECT_NE(info.written, 0u);  // the archive file's times
  EXPECT_STREQ(info.type_name.c_str(), L"mp3");

  // A search result inside the archive: its container moves with the longer text of the result.
  const std::wstring hit = L"<Everything>\\q\\<" + archive + L">";
  path_t found;
  ASSERT_TRUE(fs->make_path(found, (hit + L"\\song.mp3").c_str()));
  EXPECT_EQ(found.kind, 4);
  EXPECT_EQ(found.container_len, hit.size() + 1);
  EXPECT_STREQ(found.disp_name.c_str(), L"song.mp3");
  EXPECT_EQ(found.attributes, listed_file & ~SFGAO_CANLINK);

  path_t missing;
  EXPECT_FALSE(fs->make_path(missing, (archive + L"\\nothing.txt").c_str()));
  path_t quick;
  ASSERT_TRUE(fs->make_path_fast(quick, (archive + L"\\nothing.txt").c_str()));
  EXPECT_EQ(quick.attributes, 0u);
  EXPECT_EQ(data_of(fs, quick), "<none>");
}

TEST_F(archives, an_archive_whose_name_the_ansi_code_page_cannot_spell_is_still_read) {
  // The prefix's locale decides the code page: take a letter it lacks.
  std::wstring name;
  for (const wchar_t* letter : {L"\uAC00", L"\u0E01", L"\u05D0", L"\u0416"})
    if (ansi(letter).empty()) {
      name = std::wstring(letter) + L"unspellable.tarc";
      break;
    }
  ASSERT_FALSE(name.empty());
  const std::wstring archive = a.file(name, tiny_archive({{"m.txt", "spelled"}}));
  path_t member = fast(archive + L"\\m.txt");
  EXPECT_EQ(member.attributes, listed_file & ~SFGAO_CANLINK);
  EXPECT_EQ(data_of(fs, member), "spelled");
  const bool copied = fs->get_cache(archive.c_str()) != nullptr;
  std::cout << "an unspellable archive is opened through " << (copied ? "a cached copy" : "its short name") << "\n";
  RecordProperty("route", copied ? "cached copy" : "short name");
}

TEST_F(archives, an_archive_whose_name_holds_a_look_alike_of_a_separator_is_still_read) {
  // The code page has no such character of its own, only a separator that looks like it: the host
  // must not be sent to that other path.
  const struct {
    UINT code_page;
    const wchar_t* look_alike;
  } look_alikes[] = {{1252, L"\uff0f"}, {932, L"\u00a5"}};
  std::wstring name;
  for (const auto& l : look_alikes)
    if (l.code_page == ::GetACP()) name = std::wstring(L"a") + l.look_alike + L"b.tarc";
  if (name.empty()) GTEST_SKIP() << "no look-alike listed for code page " << ::GetACP();
  const std::wstring archive = a.file(name, tiny_archive({{"m.txt", "spelled"}}));
  path_t member = fast(archive + L"\\m.txt");
  EXPECT_EQ(member.attributes, listed_file & ~SFGAO_CANLINK);
  EXPECT_EQ(data_of(fs, member), "spelled");
}

TEST_F(archives, japanese_archive_and_member_names_are_listed_and_read) {
  for (const auto& name : g_t::test::japanese_names) {
    SCOPED_TRACE(name.what);
    // A plug-in names members in the ANSI code page: a name it cannot hold gets a plain one.
    const std::string member_ansi = ansi(name.stem);
    const std::wstring member = member_ansi.empty() ? L"m.txt" : std::wstring(name.stem) + L".txt";
    const std::wstring archive = a.file(std::wstring(name.stem) + L".tarc",
                                        tiny_archive({{member_ansi.empty() ? "m.txt" : member_ansi + ".txt", name.what}}));
    path_t root = fast(archive);
    std::vector<filesys_t::gc_result_t*> children;
    ASSERT_TRUE(fs->get_children(&root, &children, sizeof(path_t), false));
    EXPECT_EQ(names_of(children), std::vector<std::wstring>{member});
    filesys_t::gc_result_t::free_all(children);
    path_t p = fast(archive + L"\\" + member);
    EXPECT_EQ(p.attributes, listed_file & ~SFGAO_CANLINK);
    EXPECT_EQ(data_of(fs, p), name.what);
  }
}

TEST_F(archives, two_archives_whose_names_differ_only_in_a_trail_byte_list_their_own_members) {
  // U+30A2 and U+30C2 are 83 41 and 83 61 in code page 932: the same bytes but for the ASCII case of
  // the trail byte, which a byte-wise case-blind compare folds.
  const std::wstring first = a.file(L"\u30a2.tarc", tiny_archive({{"first.txt", "1"}}));
  const std::wstring second = a.file(L"\u30c2.tarc", tiny_archive({{"second.txt", "2"}}));
  if (::GetACP() != 932) GTEST_SKIP() << "code page " << ::GetACP() << " has no double-byte characters";
  ASSERT_EQ(ansi(L"\u30a2\u30c2"), "\x83\x41\x83\x61");
  for (int round = 0; round < 2; ++round) {  // listed, then found in the cache
    listing_t* one = fs->get_archive_info(ansi(first).c_str());
    listing_t* two = fs->get_archive_info(ansi(second).c_str());
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    ASSERT_EQ(one->members.size(), 1u);
    ASSERT_EQ(two->members.size(), 1u);
    EXPECT_EQ(one->members[0]->full_path, L"first.txt");
    EXPECT_EQ(two->members[0]->full_path, L"second.txt");
    one->release();
    two->release();
  }
  path_t p = fast(second + L"\\second.txt");
  EXPECT_EQ(data_of(fs, p), "2");
}

// A hostile host answers every listing with one record whose text fields fill their 200 bytes without
// a NUL and every extraction with a path outside the temporary folder.
TEST(archives_hostile, record_fields_are_read_to_their_size_and_a_host_file_outside_the_temp_folder_is_not_cached) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  g_t::test::window_scope_t window{0};
  archive_run_t a{"arch_hostile", g_t::test::host_kind_t::hostile, "path C:\\windows\\win.ini\n"};
  filesys_t* fs = a.fs;
  const std::wstring archive = a.file(L"h.tarc", "anything");
  listing_t* listing = fs->get_archive_info(ansi(archive).c_str());
  ASSERT_NE(listing, nullptr);
  ASSERT_EQ(listing->members.size(), 1u);
  const g_t::archive_member_t& m = *listing->members[0];
  EXPECT_EQ(m.path, std::wstring(200, L'a'));
  EXPECT_EQ(m.filename, std::wstring(200, L'a'));
  EXPECT_EQ(m.name_ansi, std::string(200, 'a'));
  EXPECT_EQ(g_t::method_bits(m), 0u);
  listing->release();

  // A member inside that record as a nested archive: its extraction is refused, so nothing resolves.
  const std::wstring nested = archive + L"\\" + std::wstring(400, L'a');
  const size_t cached = [&] {
    g_t::lock_t l(fs->cs);
    return fs->file_cache.size();
  }();
  path_t p;
  EXPECT_FALSE(fs->make_path(p, (nested + L"\\inner.txt").c_str()));
  EXPECT_EQ(fs->get_cache(nested.c_str()), nullptr);
  g_t::lock_t l(fs->cs);
  EXPECT_EQ(fs->file_cache.size(), cached);
}

}  // namespace
