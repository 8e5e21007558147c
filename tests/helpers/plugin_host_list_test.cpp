// The plug-in host's plug-in list as the main program sees it: the extension lists by host mode and
// plug-in folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "tests/helpers/plugin_host_support.h"

namespace {

using namespace g_t::test;
using exts_t = std::vector<std::wstring>;

const exts_t wic_exts = {L".jpg", L".jpeg", L".bmp", L".png", L".gif", L".ico", L".tif", L".tiff", L".wdp", L".hdp"};

// The built-ins come first in their order; the plug-ins' entries follow in the folder's order.
void expect_exts(const exts_t& got, const exts_t& builtins, exts_t plugins, const char* what) {
  ASSERT_GE(got.size(), builtins.size()) << what;
  EXPECT_EQ(exts_t(got.begin(), got.begin() + builtins.size()), builtins) << what;
  exts_t rest(got.begin() + builtins.size(), got.end());
  std::sort(rest.begin(), rest.end());
  std::sort(plugins.begin(), plugins.end());
  EXPECT_EQ(rest, plugins) << what;
}

TEST(plugin_host_list, without_a_plugins_folder_holds_the_two_built_in_adapters) {
  host_run_t run("pl_none");
  ASSERT_TRUE(run.start());
  EXPECT_EQ(run.get_exts(false), wic_exts);
  EXPECT_EQ(run.get_exts(true), exts_t{L".zip"});
}

TEST(plugin_host_list, the_host_mode_chooses_the_plug_ins_beside_the_built_ins) {
  struct case_t {
    const char* what;
    int mode;
    exts_t pictures, archives;  // of the plug-ins kept
  };
  const case_t cases[] = {
      {"mode 0 keeps every usable plug-in", 0, {L".tpic", L".hang"}, {L".tarc", L".t7z"}},
      {"mode 1 keeps only 7z extract library", 1, {}, {L".t7z"}},
      {"mode 2 keeps only PDF to BMP with MuPDF", 2, {}, {}},
  };
  for (const case_t& c : cases) {
    host_run_t run("pl_mode");
    run.install_plugins({L"tiny_picture.spi", L"hang.spi", L"tiny_archive.spi", L"seven_zip_stand_in.spi",
                         L"no_is_supported.spi"});
    write_file_bytes(run.box.dir() + L"plugins\\not_a_dll.spi", "MZ but nothing more");
    ASSERT_TRUE(run.start(c.mode)) << c.what;
    expect_exts(run.get_exts(false), wic_exts, c.pictures, c.what);
    expect_exts(run.get_exts(true), {L".zip"}, c.archives, c.what);
  }
}

TEST(plugin_host_list, a_plug_in_without_is_supported_is_never_used) {
  host_run_t run("pl_nois");
  run.install_plugins({L"no_is_supported.spi"});
  ASSERT_TRUE(run.start());
  EXPECT_EQ(run.get_exts(false), wic_exts);
  EXPECT_FALSE(run.get_picture("x.nois", "NOIS" + std::string(8, '\x01')).ok);
  EXPECT_EQ(count_of(run.plugin_log(L"no_is_supported.spi"), "GetPicture"), 0u);
}

TEST(plugin_host_list, set_priority_decides_which_accepting_plug_in_is_asked_first) {
  // Both stand-ins are picture plug-ins; only the one asked first may be asked at all, since the
  // tiny picture plug-in accepts the file.
  struct case_t {
    const char* what;
    std::vector<std::wstring> names;
    bool hang_asked;
  };
  const case_t cases[] = {
      {"tiny picture first", {L"TINY_PICTURE.SPI", L"hang.spi"}, false},
      {"hang first", {L"hang.spi"}, true},
      {"names that match nothing keep the order, then the named one", {L"nothing", L"hang.spi", L"hang.spi"}, true},
  };
  const std::string one_pixel("TPIC\x01\0\0\0\x01\0\0\0\x10\x20\x30\x40", 16);
  for (const case_t& c : cases) {
    host_run_t run("pl_prio");
    run.install_plugins({L"tiny_picture.spi", L"hang.spi"});
    ASSERT_TRUE(run.start());
    run.set_priority(c.names);
    EXPECT_TRUE(run.get_picture("p.tpic", one_pixel).ok) << c.what;
    EXPECT_EQ(count_of(run.plugin_log(L"hang.spi"), "IsSupported p.tpic"), c.hang_asked ? 1u : 0u) << c.what;
  }
}

}  // namespace
