// The file system object: its hidden window, known folders, icons, image lists and per-thread shell
// contexts (each released by its own thread on its way out), built on a sandbox's per-user folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "core/threads/thread_leave.h"
#include "core/threads/thread_pool.h"
#include "filesys/filesys_t.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::filesys_t;

class file_system_object : public ::testing::Test {
 protected:
  g_t::test::sandbox_t box{"fsobject"};
};

TEST_F(file_system_object, has_its_hidden_window_known_folders_and_icons) {
  filesys_t fs(box.user_dir());
  ASSERT_TRUE(fs.window.valid());
  wchar_t cls[64] = {};
  ::GetClassNameW(fs.window.get(), cls, 64);
  EXPECT_STREQ(cls, L"filesys_t");
  EXPECT_FALSE(::IsWindowVisible(fs.window.get()));
  EXPECT_EQ(fs.ui_thread_id, ::GetCurrentThreadId());
  EXPECT_GE(fs.folder_icon_idx, 0);

  // The desktop is known everywhere; its file-system folder and name too.
  EXPECT_TRUE(::IsEqualGUID(fs.known_folder_ids[0], FOLDERID_Desktop));
  EXPECT_TRUE(::IsEqualGUID(fs.known_folder_ids[13], FOLDERID_RecycleBinFolder));
  ASSERT_NE(fs.known_folder_idls[0], nullptr);
  ASSERT_NE(fs.known_folder_path[0], nullptr);
  EXPECT_NE(fs.known_folder_name[0][0], 0);
  ASSERT_NE(fs.known_folder_idls[6], nullptr);  // Documents: a folder of the file system
  wchar_t documents[512];
  ASSERT_TRUE(g_t::get_path_from_idlist(fs.known_folder_idls[6], documents));
  EXPECT_STREQ(documents, fs.known_folder_path[6]);

  for (HICON icon : {fs.playlist_item_icon, fs.everything_item_icon}) {
    ICONINFO info = {};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour = {};
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 256);
    EXPECT_EQ(colour.bmHeight, 256);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
  }
}

TEST_F(file_system_object, image_lists_are_chosen_by_the_size_their_icons_reach) {
  filesys_t fs(box.user_dir());
  filesys_t::tls_t* tls = filesys_t::tls_t::inst();
  struct {
    int size;
    IImageList* list;
  } cases[] = {
      {1, tls->img_list_small.get()},
      {16, tls->img_list_small.get()},
      {17, tls->img_list_large.get()},
      {32, tls->img_list_large.get()},
      {48, tls->img_list_ex_la.get()},
      {49, tls->img_list_jumbo.get()},
      {100000, tls->img_list_jumbo.get()},
  };
  for (auto& c : cases) EXPECT_EQ(filesys_t::get_img_list(c.size), c.list) << c.size;
}

TEST(shell_context, each_thread_has_its_own) {
  filesys_t::tls_t* mine = filesys_t::tls_t::inst();
  EXPECT_EQ(filesys_t::tls_t::inst(), mine);
  filesys_t::tls_t* other = nullptr;
  bool other_complete = false;
  std::thread([&] {
    other = filesys_t::tls_t::inst();
    other_complete = other->desktop && other->co_sf && other->wic_factory && other->img_list_jumbo;
    g_t::leave_thread();
  }).join();
  EXPECT_NE(other, mine);
  EXPECT_TRUE(other_complete);
}

// A thread releases its context on its own way out (leave_thread), not at its end under the loader
// lock, and undoes only what the context's own COM and OLE starts did: the thread's apartment stays as
// the thread made it. (Before, a thread of a single-threaded apartment was left outside COM.)
TEST(shell_context, a_thread_releases_its_own_on_its_way_out_and_keeps_its_apartment) {
  const long left = filesys_t::tls_t::left_at_thread_exit();
  const struct {
    const char* what;
    bool own_start;
    DWORD model;
    HRESULT again;  // a new start in `model` after the context went: counted on top of the thread's own
  } cases[] = {
      {"no apartment of its own", false, COINIT_MULTITHREADED, S_OK},
      {"a single-threaded apartment", true, COINIT_APARTMENTTHREADED, S_FALSE},
      {"the multithreaded apartment", true, COINIT_MULTITHREADED, S_FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HRESULT again = E_FAIL;
    std::thread([&] {
      const HRESULT own = c.own_start ? ::CoInitializeEx(nullptr, c.model | COINIT_DISABLE_OLE1DDE) : E_FAIL;
      filesys_t::tls_t::inst();
      g_t::leave_thread();
      again = ::CoInitializeEx(nullptr, c.model | COINIT_DISABLE_OLE1DDE);
      if (SUCCEEDED(again)) ::CoUninitialize();
      if (SUCCEEDED(own)) ::CoUninitialize();
    }).join();
    EXPECT_EQ(again, c.again);
  }
  EXPECT_EQ(filesys_t::tls_t::left_at_thread_exit(), left);
}

// Pool threads, which run the async operations' shell calls, release theirs when their pool ends.
TEST(shell_context, pool_threads_release_their_own_when_the_pool_ends) {
  const long left = filesys_t::tls_t::left_at_thread_exit();
  {
    g_t::thread_pool_t pool(false);
    pool.run_and_wait([] { filesys_t::tls_t::inst(); });
  }
  EXPECT_EQ(filesys_t::tls_t::left_at_thread_exit(), left);
  std::thread([] { filesys_t::tls_t::inst(); }).join();
  EXPECT_EQ(filesys_t::tls_t::left_at_thread_exit(), left + 1) << "a thread that forgets is counted";
}

}  // namespace
