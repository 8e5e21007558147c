// A main window's player view and its thumbnail thread, with the recording stand-in of the playback
// program and a plug-in host pool of the test's own whose "hang" plug-in sleeps before it decodes:
// a thumbnail that arrives for an item the view has left is dropped, and ending the thread while the
// plug-in hangs returns. Test (UI) thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "player/view/load_thumb_thread.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/player/process_support.h"

namespace {

using g_t::path_t;
using g_t::player_view_t;

// A file the "hang" plug-in decodes as one pixel after sleeping `ms` (0xFFFFFFFF: for ever).
std::string sleeping_picture(uint32_t ms) {
  std::string bytes = "HANG";
  uint32_t fields[2] = {ms, 0};
  bytes.append(reinterpret_cast<const char*>(fields), sizeof fields);
  return bytes;
}

class player_thumb : public g_t::test::main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    run = new player_test::stand_in_box_t("pvthumb");
    player_view_t::process_t::set_options(run->options(10));
    // Hosts never give up on the plug-in themselves: only the thread's ending may end a hang.
    g_t::test::g_pool_timeout_s = 3600;
    hosts = new g_t::test::pool_run_t("pvthumbhost", g_t::test::host_kind_t::real);
    hosts->files.install_plugins({L"hang.spi"});
    fs()->hosts = &hosts->start();
    fs()->susie_import_exts.set({L".hang"});
  }
  static void TearDownTestSuite() {
    stop_view();
    fs()->susie_import_exts.set({});
    fs()->hosts = nullptr;
    delete hosts;
    hosts = nullptr;
    delete run;
    run = nullptr;
  }
  void TearDown() override { stop_view(); }
  static void stop_view() {
    if (view()->process) run_op(keeper, [] { view()->stop(false, true); });
    run_until([] { return view()->pending_preload_releases == 0; });
  }
  static g_t::filesys_t* fs() { return g_t::filesys_t::inst(); }
  static player_view_t* view() { return keeper->player_window->view.get(); }
  static player_view_t::load_thumb_thread_t* thumbs() { return view()->load_thumb_thread; }

  // Plays `name` (an audio item to the stand-in, so the thumbnail thread is woken) with `bytes`.
  static void play(const std::wstring& name, const std::string& bytes) {
    g_t::test::write_file_bytes(run->box.dir() + name, bytes);
    run->write_script("2 u32:10\n3 u32:600\n4 u32:1\n16 u32:1\n");
    path_t p = make(run->box.dir() + name);
    ASSERT_EQ(run_op(keeper, [&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
    ASSERT_NE(view()->process, nullptr);
  }
  static bool has_thumb() {
    g_t::lock_t l(view()->lock);
    return view()->thumb_res.entry != nullptr;
  }

  static player_test::stand_in_box_t* run;
  static g_t::test::pool_run_t* hosts;
};

player_test::stand_in_box_t* player_thumb::run = nullptr;
g_t::test::pool_run_t* player_thumb::hosts = nullptr;

TEST_F(player_thumb, a_thumbnail_that_arrives_after_the_item_changed_is_dropped) {
  // The slow picture stays the current item: its thumbnail is kept.
  play(L"kept.hang", sleeping_picture(800));
  ASSERT_TRUE(run_until([] { return has_thumb(); }, 20000)) << "the plug-in's picture arrives";

  // The view moves on while the plug-in sleeps: the late picture is not the new item's.
  play(L"left.hang", sleeping_picture(1500));
  ASSERT_TRUE(run_until([] { return thumbs()->is_working.load(); }, 5000));
  play(L"b.wav", "RIFF");
  ASSERT_TRUE(run_until([] { return !thumbs()->is_working && view()->thumb_ready; }, 20000));
  run_until([] { return false; }, 300);
  EXPECT_FALSE(has_thumb());
  EXPECT_TRUE(view()->thumb_ready) << "b.wav has no picture";
}

TEST_F(player_thumb, ending_the_thread_while_the_plug_in_hangs_returns) {
  play(L"forever.hang", sleeping_picture(0xFFFFFFFF));
  ASSERT_TRUE(run_until([] { return thumbs()->is_working.load(); }, 5000));
  run_until([] { return false; }, 500);  // into the plug-in's sleep
  delete view()->load_thumb_thread;      // ends the busy host until its thread is out
  view()->load_thumb_thread = new player_view_t::load_thumb_thread_t(view());
  EXPECT_FALSE(has_thumb());
}

}  // namespace
