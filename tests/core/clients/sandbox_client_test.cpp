// The plug-in host client against real hosts with the stand-in plug-ins: the requests through the
// pool, a window's own host in mode 1, the plug-in order of new hosts and the configuration dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core/base/cs.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/support/process.h"

namespace {

using g_t::susie_file_info_t;
using g_t::test::g_pool_priority;
using g_t::test::held_host_t;
using g_t::test::host_kind_t;
using g_t::test::pool_run_t;
using exts_t = std::vector<std::wstring>;

// The value's four bytes as they lie in memory, low byte first: 5 gives 05 00 00 00. The explicit
// length keeps the zero bytes.
std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// An archive of a stand-in archive plug-in: magic, count, then name length, name, size, bytes per member.
std::string archive(const char* magic, std::initializer_list<std::pair<std::string, std::string>> members) {
  std::string out = magic + u32(static_cast<uint32_t>(members.size()));
  for (const auto& m : members)
    out += u32(static_cast<uint32_t>(m.first.size())) + m.first + u32(static_cast<uint32_t>(m.second.size())) + m.second;
  return out;
}

bool contains(const exts_t& list, const wchar_t* ext) { return std::find(list.begin(), list.end(), ext) != list.end(); }

// Sets g_wid for a scope, as a main window's threads carry it.
struct window_scope_t {
  // The id picks the slot in the pool's window_processes: inside a scope of 3 the window's own
  // host appears at index 3. The old value comes back at scope end, so scopes can nest.
  explicit window_scope_t(int wid) : saved(g_wid) { g_wid = wid; }
  ~window_scope_t() { g_wid = saved; }
  int saved;
};

// Sends each kind of request through one pool, feeding results onward: the plug-in name and member
// position from the archive listing drive the two extractions.
TEST(sandbox_client, the_requests_decode_list_extract_and_report_extensions_through_real_hosts) {
  pool_run_t run("sc_real", host_kind_t::real);
  run.files.install_plugins({L"tiny_picture.spi", L"tiny_archive.spi"});
  std::string png = g_t::test::read_file_bytes(g_t::test::widen(run.files.fixture("pixels_3x2.png")));
  std::string path = run.files.file("two.tarc", archive("TARC", {{"first.txt", "one"}, {"sub\\second.bin", "zwei!"}}));
  g_t::sandbox_t& pool = run.start();

  BITMAPINFO* info = nullptr;
  int info_size = 0;
  void* pixels = pool.get_picture(nullptr, "pixels_3x2.png", png.data(), static_cast<int>(png.size()), &info, &info_size);
  ASSERT_NE(pixels, nullptr);
  ASSERT_NE(info, nullptr);
  // A header of 40 bytes and one colour entry of 4.
  EXPECT_EQ(info_size, 44);
  EXPECT_EQ(info->bmiHeader.biWidth, 3);
  EXPECT_EQ(info->bmiHeader.biHeight, 2);
  // At 32 bits a row of 3 pixels takes 12 bytes without padding, so the comparison below covers
  // exactly the bottom row.
  EXPECT_EQ(info->bmiHeader.biBitCount, 32);
  // BGRA, the bottom row first: white, black, (10, 20, 30).
  EXPECT_EQ(std::memcmp(pixels, "\xff\xff\xff\xff" "\x00\x00\x00\xff" "\x1e\x14\x0a\xff", 12), 0);
  std::free(pixels);
  std::free(info);

  int width = 0, height = 0;
  EXPECT_TRUE(pool.get_picture_size(nullptr, "pixels_3x2.png", png.data(), static_cast<int>(png.size()), &width, &height));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);

  std::string plugin;
  susie_file_info_t* members = pool.get_archive_info(nullptr, path.c_str(), &plugin);
  ASSERT_NE(members, nullptr);
  EXPECT_EQ(plugin, "tiny archive");
  EXPECT_STREQ(members[0].filename, "first.txt");
  EXPECT_STREQ(members[1].filename, "sub\\second.bin");
  EXPECT_EQ(members[2].method[0], 0);  // the end record's first byte
  // Copied out before the list is freed, because both extractions below still need it.
  int position = static_cast<int>(members[1].position);
  std::free(members);

  int size = 0;
  void* bytes = pool.get_file(nullptr, path.c_str(), position, &size, plugin.c_str(), false);
  ASSERT_NE(bytes, nullptr);
  // Built from pointer and size, as the bytes are not promised to end in a zero.
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), "zwei!");
  std::free(bytes);

  std::string file = pool.get_file_file(nullptr, path.c_str(), position, "sub\\second.bin", false);

  ASSERT_FALSE(file.empty());
  // Searching backwards from index 0 is a starts-with test. The member's folder "sub" is gone from
  // the file name, and the file is left for the caller to delete.
  EXPECT_EQ(file.rfind(run.options.member_folder + "second[", 0), 0u) << file;  // the hosts' own folder
  EXPECT_EQ(g_t::test::read_file_bytes(g_t::test::widen(file)), "zwei!");
  ::DeleteFileA(file.c_str());

  // Lists are appended to, never cleared first.
  exts_t pictures = {L"kept"}, archives;
  ASSERT_TRUE(pool.get_import_exts(&pictures));
  ASSERT_TRUE(pool.get_archive_exts(&archives));
  EXPECT_EQ(pictures.front(), L"kept");
  EXPECT_TRUE(contains(pictures, L".png") && contains(pictures, L".tpic"));
  EXPECT_TRUE(contains(archives, L".zip") && contains(archives, L".tarc"));

  // One pooled host served every request in turn.
  g_t::lock_t l(pool.lock);
  // The list is shared with the pool, so it is read under the pool's lock. A count of 1 also shows
  // that each request gave its host back.
  EXPECT_EQ(pool.processes.size(), 1u);
}

// Takes the window's own host and then a pooled one, and compares what each offers. The own host
// must survive being given back, since it belongs to the window until detach_window.
TEST(sandbox_client, a_windows_own_host_runs_in_mode_1_and_detaching_the_window_ends_it) {
  pool_run_t run("sc_own", host_kind_t::real);
  run.files.install_plugins({L"tiny_archive.spi", L"seven_zip_stand_in.spi"});
  std::string path = run.files.file("one.t7z", archive("T7Z!", {{"inside.txt", "sieben"}}));
  g_t::sandbox_t& pool = run.start();
  window_scope_t window(3);

  exts_t own_exts, pooled_exts;
  DWORD own_pid = 0;
  {
    held_host_t own(pool, true);
    ASSERT_NE(own.host, nullptr);
    EXPECT_EQ(own.host->mode, 1);
    EXPECT_EQ(pool.window_processes[3], own.host);
    // Noted while the host is held, because its object must not be used after the window is
    // detached.
    own_pid = own.host->process_id();
    ASSERT_TRUE(own.host->get_archive_exts(&own_exts));
  }
  {
    held_host_t pooled(pool, false);
    ASSERT_NE(pooled.host, nullptr);
    EXPECT_EQ(pooled.host->mode, 0);
    ASSERT_TRUE(pooled.host->get_archive_exts(&pooled_exts));
  }
  EXPECT_EQ(own_exts, (exts_t{L".zip", L".t7z"}));  // the built-ins and only "7z extract library"
  EXPECT_TRUE(contains(pooled_exts, L".tarc"));

  // The window's own host extracts through the 7z plug-in.
  int size = 0;
  // Position 8 is the first member's record, right after 4 bytes of magic and 4 of count. The
  // final true asks for the window's own host, where the test above passes false for a pooled one.
  void* bytes = pool.get_file(nullptr, path.c_str(), 8, &size, "", true);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), "sieben");
  std::free(bytes);

  // Takes no id but goes by the calling thread's g_wid, so it has to run while the window scope is
  // in force.
  pool.detach_window();
  EXPECT_EQ(pool.window_processes[3], nullptr);
  EXPECT_TRUE(g_t::test::process_ended(own_pid));
}

TEST(sandbox_client, a_new_host_gets_the_settings_plug_in_order) {
  struct case_t {
    const char* what;
    exts_t order;
    bool hang_asked;
  };
  // The second order leaves out the tiny picture plug-in, yet the picture must still be read:
  // unlisted plug-ins stay in use, after the listed ones.
  const case_t cases[] = {
      {"the tiny picture plug-in first", {L"tiny_picture.spi", L"hang.spi"}, false},
      {"the hang plug-in first", {L"hang.spi"}, true},
  };
  // The length is given because the literal holds zero bytes; without it the string would stop
  // after "TPIC" and the first 01, 5 bytes of the 16.
  const std::string one_pixel("TPIC\x01\0\0\0\x01\0\0\0\x10\x20\x30\x40", 16);
  for (const case_t& c : cases) {
    pool_run_t run("sc_order", host_kind_t::real);
    run.files.install_plugins({L"tiny_picture.spi", L"hang.spi"});
    // Set before start() so that the first host already gets this order.
    g_pool_priority = c.order;
    g_t::sandbox_t& pool = run.start();
    int width = 0, height = 0;
    std::string data = one_pixel;
    EXPECT_TRUE(pool.get_picture_size(nullptr, "p.tpic", data.data(), static_cast<int>(data.size()), &width, &height)) << c.what;
    // The plug-in's own log tells whether it was asked. With the tiny picture plug-in first the
    // search ends before reaching it.
    EXPECT_EQ(g_t::test::count_of(run.files.plugin_log(L"hang.spi"), "IsSupported p.tpic"), c.hang_asked ? 1u : 0u) << c.what;
    // Cleared so that neither the next case nor a later test inherits the order.
    g_pool_priority.clear();
  }
}

TEST(sandbox_client, the_configuration_dialog_opens_in_a_fresh_host_that_the_next_one_replaces) {
  pool_run_t run("sc_config", host_kind_t::real);
  run.files.install_plugins({L"tiny_picture.spi"});
  g_t::sandbox_t& pool = run.start();

  // The name is in capitals while the file's is not: plug-ins are found whatever the case.
  ASSERT_TRUE(pool.configuration_dlg(nullptr, L"TINY_PICTURE.SPI"));
  // The dialog opens in another process, so its log is polled instead of being read once.
  ASSERT_TRUE(g_t::test::wait_until(20000, [&] {
    return g_t::test::count_of(run.files.plugin_log(L"tiny_picture.spi"), "ConfigurationDlg 1") == 1;
  }));
  // Read before the second dialog is asked for, as that call replaces config_process.
  DWORD first = pool.config_process->process_id();
  {
    // The block releases the lock before the next call into the pool.
    g_t::lock_t l(pool.lock);
    EXPECT_TRUE(pool.processes.empty());  // the dialog's host is not pooled
  }
  ASSERT_TRUE(pool.configuration_dlg(nullptr, L"tiny_picture.spi"));
  EXPECT_TRUE(g_t::test::process_ended(first));
  EXPECT_NE(pool.config_process->process_id(), first);
  // The log still holds the first dialog's line, so the second one brings the count to 2.
  EXPECT_TRUE(g_t::test::wait_until(20000, [&] {
    return g_t::test::count_of(run.files.plugin_log(L"tiny_picture.spi"), "ConfigurationDlg 1") == 2;
  }));
}

}  // namespace
