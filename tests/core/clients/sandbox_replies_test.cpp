// What the client makes of a host's replies, with a stand-in host that sends crafted ones: counts
// over their caps, blocks without their terminators, picture headers that do not fit their pixels,
// extracted files outside the temporary folder and blocks that cannot be allocated each retire the
// host and fail the request; sound replies are taken and keep it.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "core/clients/sandbox_replies.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/support/japanese_names.h"

namespace {

using g_t::test::held_host_t;
using g_t::test::host_kind_t;
using g_t::test::pool_run_t;
using process_t = g_t::sandbox_t::process_t;

enum class request_t { picture, archive, member, member_file, thumbnail, exts };

std::string g_data = "data";

// One request on a held host; whether it succeeded, with the extension list it filled.
bool send(process_t& host, request_t r, std::vector<std::wstring>& exts) {
  switch (r) {
    case request_t::picture: {
      BITMAPINFO* info = nullptr;
      int info_size = 0;
      void* pixels = host.get_picture(nullptr, "a.png", g_data.data(), 4, &info, &info_size);
      bool ok = pixels && info && info_size > 0;
      std::free(pixels);
      std::free(info);
      return ok;
    }
    case request_t::archive: {
      std::string plugin;
      void* records = host.get_archive_info(nullptr, "a.zip", &plugin);
      std::free(records);
      return records != nullptr;
    }
    case request_t::member: {
      int size = 0;
      void* bytes = host.get_file(nullptr, "a.zip", 0, &size, "p");
      std::free(bytes);
      return bytes != nullptr;
    }
    case request_t::member_file:
      return !host.get_file_file(nullptr, "a.zip", 0, "m.txt").empty();
    case request_t::thumbnail: {
      ITEMIDLIST desktop = {};
      void* dib = host.get_thumb_sf(nullptr, &desktop);
      std::free(dib);
      return dib != nullptr;
    }
    case request_t::exts:
      return host.get_import_exts(&exts);
  }
  return false;
}

// The largest block the client asked for since the last reset.
std::atomic<size_t> g_largest{0};
std::atomic<bool> g_allocation_fails{false};
void* recording_allocate(size_t bytes) {
  if (bytes > g_largest) g_largest = bytes;
  return g_allocation_fails ? nullptr : std::malloc(bytes);
}

struct case_t {
  const char* what;
  std::string control;
  request_t request;
  bool taken;  // a sound reply: the request succeeds and the host stays
  std::vector<std::wstring> exts = {L"kept"};  // the extension list afterwards
};

void run_cases(const char* label, const std::vector<case_t>& cases) {
  pool_run_t run(label, host_kind_t::hostile);
  run.options.allocate = recording_allocate;
  run.options.member_folder = g_t::sandbox_reply::member_temp_folder();  // the folder the cases name
  g_t::sandbox_t& pool = run.start();
  for (const case_t& c : cases) {
    // Each case gets a host of its own, which reads the directives as it starts.
    g_t::test::write_file_bytes(run.files.box.dir() + L"hostile_host_control.txt", c.control);
    g_largest = 0;
    held_host_t held(pool, false);
    // The stand-in logs each start, each request and a pipe it could not open: a host that never
    // served tells which.
    ASSERT_NE(held.host, nullptr) << c.what << "; the hosts' log:\n"
                                  << g_t::test::read_file_bytes(run.files.box.dir() + L"hostile_host.log");
    std::vector<std::wstring> exts = {L"kept"};
    EXPECT_EQ(send(*held.host, c.request, exts), c.taken) << c.what;
    EXPECT_EQ(held.host->doomed.load(), !c.taken) << c.what;
    EXPECT_LT(g_largest.load(), size_t(1) << 20) << c.what;  // nothing over a cap was allocated
    if (c.request == request_t::exts) {
      EXPECT_EQ(exts, c.exts) << c.what;
    }
    if (c.taken) pool.erase_process(held.host);  // the next case starts a new host
  }
}

TEST(sandbox_replies, counts_over_their_caps_retire_the_host_before_anything_is_allocated) {
  run_cases("sq_counts", {
      {"pixels announced as 4 GB", "count 2 4294967280", request_t::picture, false},
      {"a header of 2 GB after sound pixels", "info_count 2147483647", request_t::picture, false},
      {"member records of 4 GB", "count 3 4294967280", request_t::archive, false},
      {"a member of 2 GB", "count 4 2147483648", request_t::member, false},
      {"a member file path of 64 KiB", "count 5 65536", request_t::member_file, false},
      {"a thumbnail of 4 GB", "count 7 4294967294", request_t::thumbnail, false},
      {"an extension list of 2 G units", "count 10 2147483647", request_t::exts, false},
      {"sound small replies", "", request_t::picture, true},
  });
}

TEST(sandbox_replies, blocks_must_hold_their_terminators) {
  run_cases("sq_ends", {
      {"member records without the end record", "records 2 0", request_t::archive, false},
      {"a plug-in name without its NUL", "name hostile", request_t::archive, false},
      {"two records and the end record", "records 2 1", request_t::archive, true},
      {"no member records at all, only the end record", "records 0 1", request_t::archive, true},
      {"extensions whose last runs to the block's end", "exts .a|.b", request_t::exts, false},
      {"extensions without the closing empty string", "exts .a|", request_t::exts, false},
      {"an extension list of 0 units", "exts", request_t::exts, true},
      {"two extensions and the closing empty string", "exts .a|.b||", request_t::exts, true, {L"kept", L".a", L".b"}},
  });
}

TEST(sandbox_replies, a_picture_header_must_describe_pixels_inside_the_pixel_block) {
  run_cases("sq_header", {
      {"2 x 2 at 32 bits in 16 bytes", "header 2 2 32 16 40", request_t::picture, true},
      {"top-down rows", "header 2 -2 32 16 40", request_t::picture, true},
      {"8 bits with its 256 colours", "header 3 2 8 8 1064", request_t::picture, true},
      {"a width of 0", "header 0 2 32 16 40", request_t::picture, false},
      {"a negative width", "header -2 2 32 16 40", request_t::picture, false},
      {"a height of 0", "header 2 0 32 16 40", request_t::picture, false},
      {"7 bits per pixel", "header 2 2 7 16 40", request_t::picture, false},
      {"one byte too few pixels", "header 2 2 32 15 40", request_t::picture, false},
      {"rows padded to 4 bytes", "header 3 2 24 23 40", request_t::picture, false},
      {"a width whose stride overflows 32 bits", "header 2147483647 1 32 16 40", request_t::picture, false},
      {"a header shorter than its own size field", "header 2 2 32 16 40 124", request_t::picture, false},
      {"a block shorter than a header", "header 2 2 32 16 20", request_t::picture, false},
      {"a colour table beyond the block", "header 2 2 8 8 40", request_t::picture, false},
      {"a thumbnail of 2 x 2 at 32 bits", "header 2 2 32 16 40", request_t::thumbnail, true},
      {"a thumbnail one byte short", "header 2 2 32 15 40", request_t::thumbnail, false},
  });
}

TEST(sandbox_replies, an_extracted_member_must_lie_in_the_programs_temporary_folder) {
  const std::string folder = g_t::sandbox_reply::member_temp_folder();
  run_cases("sq_path", {
      {"a file the hosts make", "path " + folder + "m[0].txt", request_t::member_file, true},
      {"another file of the system", "path C:\\windows\\win.ini", request_t::member_file, false},
      {"a sub-folder of the temporary folder", "path " + folder + "sub\\m.txt", request_t::member_file, false},
      {"out of the folder by dots", "path " + folder + "..\\m.txt", request_t::member_file, false},
      {"a stream of another file", "path " + folder + "m.txt:hidden", request_t::member_file, false},
      {"the folder itself", "path " + folder, request_t::member_file, false},
      {"a file the hosts make, without its NUL", "raw_path " + folder + "m[0].txt", request_t::member_file, false},
  });
}

TEST(sandbox_replies, a_block_that_cannot_be_allocated_retires_the_host) {
  g_allocation_fails = true;
  run_cases("sq_alloc", {
      {"pixels", "", request_t::picture, false},
      {"member records", "", request_t::archive, false},
      {"a member", "", request_t::member, false},
      {"a thumbnail", "", request_t::thumbnail, false},
      {"a member file path", "", request_t::member_file, false},
      {"extensions", "", request_t::exts, false},
  });
  g_allocation_fails = false;
}

// The temporary folder's test knows the characters of the code page: a trail byte is no letter to fold
// and no separator. Under 932, U+30A2 is 83 41 and U+30C2 is 83 61: compared byte by byte ignoring
// case, the two folders were one.
TEST(sandbox_replies, a_temporary_folder_named_in_double_byte_characters_holds_only_its_own_files) {
  using g_t::sandbox_reply::is_member_temp_path;
  struct case_t {
    const char* what;
    UINT code_page;
    std::string folder, path;
    bool inside;
  } cases[] = {
      {"its own file", 932, "C:\\t\\\x83\x41\\", "C:\\t\\\x83\x41\\m[0].txt", true},
      {"its own file, the folder in other ASCII case", 932, "C:\\t\\\x83\x41\\", "c:\\T\\\x83\x41\\m[0].txt", true},
      {"a folder whose trail byte differs in ASCII case", 932, "C:\\t\\\x83\x41\\", "C:\\t\\\x83\x61\\m[0].txt", false},
      {"a name whose trail byte is a backslash", 932, "C:\\t\\", "C:\\t\\\x95\x5c\x8e\x86[0].txt", true},
      {"a folder whose trail byte is a backslash", 932, "C:\\t\\\x83\x5c\\", "C:\\t\\\x83\x5c\\m[0].txt", true},
      {"a name that ends in a lead byte", 932, "C:\\t\\", "C:\\t\\m\x83", false},
      {"a sub-folder behind a double-byte name", 932, "C:\\t\\", "C:\\t\\\x95\x5c\\m.txt", false},
      {"its own file under UTF-8", CP_UTF8, "C:\\t\\\xe8\xa1\xa8\\", "C:\\t\\\xe8\xa1\xa8\\\xe3\x82\xbd[0].txt", true},
      {"another folder under UTF-8", CP_UTF8, "C:\\t\\\xe8\xa1\xa8\\", "C:\\t\\\xe8\xa1\xa9\\m[0].txt", false},
  };
  for (const case_t& c : cases) {
    g_t::test::ansi_code_page_scope_t scope(c.code_page);
    EXPECT_EQ(is_member_temp_path(c.path.c_str(), c.folder), c.inside) << c.what;
  }
}

}  // namespace
