// The plug-in host listing and extracting archive members for a test that acts as the main
// program: a stand-in Susie archive plug-in, and ZIP archives through the stand-in helper program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>

#include "core/base/text_utils.h"
#include "helpers/plugin_host/susie.h"
#include "tests/helpers/plugin_host_support.h"
#include "tests/support/japanese_names.h"

namespace {

using namespace g_t::test;
using g_t::susie_file_info_t;

std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// An archive of the stand-in format: magic, count, then name length, name, size, bytes per member.
std::string tiny_archive(std::initializer_list<std::pair<std::string, std::string>> members, const char* magic = "TARC") {
  std::string out = magic + u32(static_cast<uint32_t>(members.size()));
  for (const auto& m : members) out += u32(static_cast<uint32_t>(m.first.size())) + m.first + u32(static_cast<uint32_t>(m.second.size())) + m.second;
  return out;
}

struct listing_t {
  bool ok = false;
  std::string records;  // the reply's n bytes
  std::string name;     // the plug-in's name, NUL included
  size_t members() const { return records.size() / sizeof(susie_file_info_t); }
  susie_file_info_t member(size_t i) const {
    susie_file_info_t r;
    std::memcpy(&r, records.data() + i * sizeof r, sizeof r);
    return r;
  }
};

listing_t list_archive(host_run_t& run, const std::string& path) {
  listing_t l;
  if (!run.send(request_t(3).i32(0).ansi(path))) return l;
  l.ok = run.read_counted(l.records) && run.read_counted(l.name);
  return l;
}

// get_file: the member's bytes, or false for -1.
bool get_file(host_run_t& run, const std::string& path, uint32_t position, const std::string& plugin, std::string& bytes) {
  return run.send(request_t(4).i32(0).ansi(path).i32(static_cast<int32_t>(position)).ansi(plugin)) && run.read_counted(bytes);
}

// get_file_file: the path of the file the member went to, or "" for 0.
std::string get_file_file(host_run_t& run, const std::string& path, uint32_t position, const std::string& member) {
  std::string reply;
  if (!run.send(request_t(5).i32(0).ansi(path).i32(static_cast<int32_t>(position)).ansi(member)) ||
      !run.read_counted(reply) || reply.empty())
    return {};
  EXPECT_EQ(reply.back(), '\0');
  return reply.c_str();
}

// Temporary member files are shared by every test: each test uses names of its own and removes them.
struct temp_names_t {
  std::vector<std::string> paths;
  ~temp_names_t() {
    for (const std::string& p : paths) ::DeleteFileA(p.c_str());
  }
  std::string keep(const std::string& p) {
    if (!p.empty()) paths.push_back(p);
    return p;
  }
};

std::string unique(const char* stem) { return stem + std::to_string(::GetCurrentProcessId()); }

TEST(plugin_host_archive, a_susie_archive_plug_in_lists_its_members_and_its_name) {
  host_run_t run("pa_list");
  run.install_plugins({L"tiny_archive.spi"});
  std::string archive = run.file("two.tarc", tiny_archive({{"first.txt", "one"}, {"second.bin", "zwei!"}}));
  std::string empty = run.file("empty.tarc", tiny_archive({}));
  ASSERT_TRUE(run.start());
  listing_t l = list_archive(run, archive);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.records.size(), 2 * 428u + 1);
  EXPECT_EQ(l.records.back(), '\0');  // the end record's first byte and no more of it
  EXPECT_STREQ(l.member(0).filename, "first.txt");
  EXPECT_STREQ(l.member(1).filename, "second.bin");
  EXPECT_EQ(l.member(1).filesize, 5u);
  EXPECT_EQ(l.name, std::string("tiny archive", 13));

  listing_t none = list_archive(run, empty);
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.records, std::string(1, '\0'));
  EXPECT_EQ(none.name, std::string("tiny archive", 13));

  for (const std::string& missing : {run.box.dir().size() ? std::string("C:\\no\\such.tarc") : std::string(), run.file("other.tarc", "NOPE")}) {
    int32_t reply = 0;
    ASSERT_TRUE(run.send(request_t(3).i32(0).ansi(missing)));
    ASSERT_TRUE(run.read_i32(reply));
    EXPECT_EQ(reply, -1) << missing;
  }
  std::string log = run.plugin_log(L"tiny_archive.spi");
  // The plug-in opened the archive unshared: the host's patch let another program open it still.
  EXPECT_EQ(count_of(log, "second open after CreateFileA: ok"), 2u) << log;
  EXPECT_EQ(count_of(log, "second open after OpenFile: ok"), 2u) << log;
  EXPECT_EQ(count_of(log, "failed"), 0u) << log;
}

TEST(plugin_host_archive, get_file_finds_the_plug_in_by_name_and_else_by_search) {
  struct case_t {
    const char* what;
    std::string plugin;
    size_t searches;  // IsSupported calls it costs
  };
  const case_t cases[] = {
      {"by name, ignoring case", "TINY Archive", 0},
      {"unknown name", "some other plug-in", 1},
      {"name longer than a plug-in name can be", std::string(3000, 'x'), 1},
  };
  host_run_t run("pa_get");
  run.install_plugins({L"tiny_archive.spi"});
  std::string archive = run.file("two.tarc", tiny_archive({{"first.txt", "one"}, {"second.bin", "zwei!"}}));
  ASSERT_TRUE(run.start());
  listing_t l = list_archive(run, archive);
  ASSERT_TRUE(l.ok);
  for (const case_t& c : cases) {
    size_t before = count_of(run.plugin_log(L"tiny_archive.spi"), "IsSupported");
    std::string bytes;
    ASSERT_TRUE(get_file(run, archive, l.member(1).position, c.plugin, bytes)) << c.what;
    EXPECT_EQ(bytes, "zwei!") << c.what;
    EXPECT_EQ(count_of(run.plugin_log(L"tiny_archive.spi"), "IsSupported") - before, c.searches) << c.what;
  }
  std::string bytes;
  EXPECT_FALSE(get_file(run, archive, 9999, "tiny archive", bytes));
}

TEST(plugin_host_archive, get_file_file_writes_numbered_temporary_files_from_the_member_name) {
  struct case_t {
    std::string member;  // as the request names it
    std::string file;    // the name it gets, before its number
    std::string ext;
  };
  std::string a = unique("vt19_a");
  const case_t cases[] = {
      {a + ".jpg", a, ".jpg"},
      {"folder\\" + a + ".jpg", a, ".jpg"},  // only the final part counts
      {a, a, ""},
      {"con.txt", "_con", ".txt"},
  };
  temp_names_t temps;
  host_run_t run("pa_temp");
  run.install_plugins({L"tiny_archive.spi"});
  std::string archive = run.file("one.tarc", tiny_archive({{"m", "member bytes"}}));
  ASSERT_TRUE(run.start());
  listing_t l = list_archive(run, archive);
  ASSERT_TRUE(l.ok);
  int a_jpg = 0;
  for (const case_t& c : cases) {
    std::string path = temps.keep(get_file_file(run, archive, l.member(0).position, c.member));
    int number = c.member.find(".jpg") != std::string::npos ? a_jpg++ : 0;
    std::string expected = "\\" + g_t::wide_to_ansi(run.box.app_name().c_str()) + "\\" + c.file + "[" + std::to_string(number) + "]" + c.ext;
    ASSERT_GE(path.size(), expected.size()) << c.member;
    EXPECT_EQ(path.substr(path.size() - expected.size()), expected) << c.member;
    EXPECT_EQ(read_file_bytes(widen(path)), "member bytes") << c.member;
  }
  // This request offers the plug-in the open archive rather than its first bytes.
  EXPECT_GE(count_of(run.plugin_log(L"tiny_archive.spi"), "via handle"), 1u);
  EXPECT_EQ(get_file_file(run, archive, 12345, a + ".jpg"), "");
}

TEST(plugin_host_archive, japanese_archive_and_member_names_are_read_and_name_their_temporary_files) {
  temp_names_t temps;
  host_run_t run("pa_japanese");
  run.install_plugins({L"tiny_archive.spi"});
  ASSERT_TRUE(run.start());
  const UINT code_page = ::GetACP();
  const std::string tag = unique("_vt19_ja");
  std::map<std::wstring, int> taken;  // names that became the same row of '@' count up
  for (const auto& name : japanese_names) {
    SCOPED_TRACE(name.what);
    // The archive under the name, where the ANSI code page can spell it: the host opens ANSI paths.
    const std::string spelled = g_t::wide_to_ansi_checked(name.stem);
    const std::wstring archive = run.box.dir() + (spelled.empty() ? std::wstring(L"plain") : std::wstring(name.stem)) + L".tarc";
    write_file_bytes(archive, tiny_archive({{spelled.empty() ? "m" : spelled, name.what}}));
    const std::string archive_ansi = g_t::wide_to_ansi_checked(archive.c_str());
    ASSERT_FALSE(archive_ansi.empty());
    listing_t l = list_archive(run, archive_ansi);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.members(), 1u);
    EXPECT_EQ(std::string(l.member(0).filename), spelled.empty() ? "m" : spelled);

    // The main program names a member as the plug-in listed it: in the ANSI code page, '@' for what it lacks.
    const std::string member = g_t::wide_to_ansi(name.stem) + tag + ".jpg";
    const std::string path = temps.keep(get_file_file(run, archive_ansi, l.member(0).position, member));
    const std::wstring file = g_t::ansi_to_wide(path.c_str());
    const std::wstring held = held_name(name, code_page);
    const std::wstring expected = L"\\" + run.box.app_name() + L"\\" + held + widen(tag) + L"[" +
                                  std::to_wstring(taken[held]++) + L"].jpg";
    ASSERT_GE(file.size(), expected.size()) << path;
    EXPECT_EQ(file.substr(file.size() - expected.size()), expected);
    EXPECT_EQ(read_file_bytes(file), name.what);
  }
}

TEST(plugin_host_archive, extraction_into_a_file_offers_each_plug_in_the_archive_from_its_start) {
  // Whichever of the two plug-ins the host asks first reads the open archive and declines.
  temp_names_t temps;
  host_run_t run("pa_rewind");
  run.install_plugins({L"tiny_archive.spi", L"seven_zip_stand_in.spi"});
  ASSERT_TRUE(run.start());
  for (const char* magic : {"TARC", "T7Z!"}) {
    std::string archive = run.file(magic[1] == '7' ? "r.t7z" : "r.tarc", tiny_archive({{"m", magic}}, magic));
    listing_t l = list_archive(run, archive);
    ASSERT_TRUE(l.ok) << magic;
    std::string path = temps.keep(get_file_file(run, archive, l.member(0).position, unique("vt19_rewind") + ".bin"));
    EXPECT_EQ(read_file_bytes(widen(path)), magic);
  }
}

TEST(plugin_host_zip, lists_and_extracts_through_the_helper_it_starts_on_the_first_listing) {
  temp_names_t temps;
  host_run_t run("pa_zip");
  run.install_zip_helper();
  std::string zip = run.fixture("members.zip");
  std::string empty = run.fixture("empty.zip");
  ASSERT_TRUE(run.start());
  EXPECT_EQ(run.helper_log(), "");
  listing_t l = list_archive(run, zip);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.name, std::string("ZIP", 4));
  ASSERT_EQ(l.records.size(), 2 * 428u + 1);
  susie_file_info_t beta = l.member(1);
  EXPECT_STREQ(beta.method, "Stored");
  EXPECT_STREQ(beta.path, "sub\\");
  EXPECT_STREQ(beta.filename, "vt19_beta.bin");
  EXPECT_EQ(beta.position, 56u);
  EXPECT_EQ(beta.filesize, 256u);
  EXPECT_EQ(beta.crc, 688229491u);
  // Started once, with the program folder as its command line.
  std::string plain_dir(run.box.dir().begin(), run.box.dir().end());
  EXPECT_EQ(run.helper_log(), "start " + plain_dir + "\r\n");

  std::string bytes;
  ASSERT_TRUE(get_file(run, zip, beta.position, "zip", bytes));
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  EXPECT_EQ(bytes, all);
  std::string path = temps.keep(get_file_file(run, zip, l.member(0).position, unique("vt19_zip") + ".txt"));
  EXPECT_EQ(read_file_bytes(widen(path)), "alpha member");

  listing_t none = list_archive(run, empty);
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.records, std::string(1, '\0'));
  EXPECT_EQ(count_of(run.helper_log(), "start "), 1u);
}

// The start mutex every host shares must be free after each listing, whatever happened.
bool start_mutex_is_free(const host_run_t& run) {
  g_t::handle_t m(::OpenMutexW(SYNCHRONIZE, FALSE, (run.box.app_name() + L"_dot_net_host_mutex").c_str()));
  if (!m || ::WaitForSingleObject(m.get(), 0) != WAIT_OBJECT_0) return false;
  ::ReleaseMutex(m.get());
  return true;
}

TEST(plugin_host_zip, a_helper_that_fails_is_restarted_once_per_call_and_never_for_a_refusal) {
  struct case_t {
    const char* what;
    bool installed;
    const char* control;
    bool after_first;  // the control file appears after a first good listing
    bool listed;       // the listing with the control file in force
    size_t starts;
  };
  const case_t cases[] = {
      {"answers -1: not retried", true, "minus_one", false, false, 1},
      {"cuts a reply: restarted, and the second attempt lists", true, "cut_once", true, true, 2},
      {"ends before it connects", true, "exit", false, false, 2},
      {"missing: fails after two attempts", false, "", false, false, 0},
  };
  for (const case_t& c : cases) {
    host_run_t run("pa_zipbad");
    if (c.installed) run.install_zip_helper(c.after_first ? "" : c.control);
    std::string zip = run.fixture("members.zip");
    ASSERT_TRUE(run.start()) << c.what;
    if (c.after_first) {
      ASSERT_TRUE(list_archive(run, zip).ok) << c.what;
      write_file_bytes(run.box.dir() + L"dot_net_host_control.txt", c.control);
    }
    listing_t l = list_archive(run, zip);
    EXPECT_EQ(l.ok, c.listed) << c.what;
    EXPECT_EQ(l.records.size(), c.listed ? 2 * 428u + 1 : 0u) << c.what;
    EXPECT_TRUE(start_mutex_is_free(run)) << c.what;
    EXPECT_EQ(count_of(run.helper_log(), "start "), c.starts) << c.what;
  }
}

TEST(plugin_host_zip, a_helper_that_could_not_start_leaves_no_pipe_for_another_host_s_helper) {
  host_run_t first("pa_two");
  std::string zip = first.fixture("members.zip");
  ASSERT_TRUE(first.start());
  EXPECT_FALSE(list_archive(first, zip).ok);  // no helper program yet
  first.install_zip_helper();
  host_run_t second(first);
  ASSERT_TRUE(second.start());
  // The helper started for the second host must reach that host's pipe, not one the first left.
  listing_t l = list_archive(second, zip);
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.records.size(), 2 * 428u + 1);
  EXPECT_TRUE(start_mutex_is_free(second));
}

TEST(plugin_host_zip, a_broken_helper_reply_never_passes_for_a_listing_or_a_member) {
  struct case_t {
    const char* what;
    const char* control;  // appears after a first good listing
    bool extract;
    bool ok;
    size_t starts;
  };
  const case_t cases[] = {
      {"a member count no archive has", "huge_count", false, false, 3},
      {"a negative member count", "negative_count", false, false, 3},
      {"a member cut short: restarted, then whole", "cut_extract_once", true, true, 2},
  };
  for (const case_t& c : cases) {
    host_run_t run("pa_zipcut");
    run.install_zip_helper();
    std::string zip = run.fixture("members.zip");
    ASSERT_TRUE(run.start()) << c.what;
    listing_t first = list_archive(run, zip);
    ASSERT_TRUE(first.ok) << c.what;
    write_file_bytes(run.box.dir() + L"dot_net_host_control.txt", c.control);
    if (c.extract) {
      std::string bytes;
      EXPECT_EQ(get_file(run, zip, first.member(0).position, "ZIP", bytes), c.ok) << c.what;
      EXPECT_EQ(bytes, c.ok ? "alpha member" : "") << c.what;
    } else {
      EXPECT_EQ(list_archive(run, zip).ok, c.ok) << c.what;
    }
    ASSERT_TRUE(run.send(request_t(1))) << c.what;  // still in step
    int32_t pong = -1;
    ASSERT_TRUE(run.read_i32(pong)) << c.what;
    EXPECT_EQ(pong, 0) << c.what;
    EXPECT_TRUE(start_mutex_is_free(run)) << c.what;
    EXPECT_EQ(count_of(run.helper_log(), "start "), c.starts) << c.what;
  }
}

}  // namespace
