// Archive members dragged and dropped inside the program: the program's own virtual files are copied
// or linked, nothing is dropped into an archive, and an archive folder dropped with Alt gives one
// shortcut. Real plug-in hosts with the stand-in archive plug-in.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "tests/filesys/archive_support.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/sandbox.h"
#include "tests/ui/dnd_support.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/drop_target.h"

namespace {

namespace t = g_t::test;
using g_t::com_ptr_t;
using g_t::data_object_base_t;
using g_t::path_t;

class archive_drops_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::OleInitialize(nullptr); }
  archive_drops_test() {
    folder = t::fresh_folder(t::temp_folder(), L"velkin_dnd_arc_" + std::to_wstring(::GetCurrentProcessId()));
    archive = a.file(L"pics.tarc", t::tiny_archive({{"album/one.txt", "first"}, {"album/deep/two.txt", "second"}}));
    view.items = {t::fs_path(folder), t::fs_path(archive + L"\\album")};
    target.attach(new g_t::drop_target_t(&view, &host, host.get_handle()));
    album = t::fs_path(archive + L"\\album");
    path_t* items[] = {&album};
    object.attach(data_object_base_t::create_data_object(items, 1, &effects));
  }
  ~archive_drops_test() override { t::remove_tree(folder); }

  static constexpr int at_folder = 0, at_member = 1;
  t::window_scope_t window{0};
  t::archive_run_t a{"dndarcdrop"};
  std::wstring folder, archive;
  t::dnd_host_t host;
  t::dnd_view_t view;
  com_ptr_t<g_t::drop_target_t> target;
  path_t album;
  DWORD effects = 0;
  com_ptr_t<data_object_base_t> object;
};

TEST_F(archive_drops_test, members_are_copied_or_linked_but_nothing_goes_into_an_archive) {
  ASSERT_TRUE(object);
  struct case_t {
    const char* name;
    int at;
    bool alt;
    DWORD expected;
  } cases[] = {
      {"onto a folder", at_folder, false, DROPEFFECT_COPY},
      {"onto a folder with Alt", at_folder, true, DROPEFFECT_LINK},
      {"onto an archive's folder", at_member, false, 0},
  };
  for (const case_t& c : cases) {
    t::modifier_keys_t keys(c.alt, false, false);
    DWORD effect = effects;
    target->DragEnter(object.get(), MK_LBUTTON, {c.at, 0}, &effect);
    EXPECT_EQ(target->format, target->cf_file_group_descriptor) << c.name;
    effect = effects;
    target->DragOver(MK_LBUTTON, {c.at, 0}, &effect);
    EXPECT_EQ(effect, c.expected) << c.name;
    target->DragLeave();
  }
}

TEST_F(archive_drops_test, a_copied_archive_folder_keeps_its_name_and_the_path_below_it) {
  ASSERT_TRUE(object);
  EXPECT_EQ(t::drag_and_drop(target.get(), object.get(), MK_LBUTTON, effects, {at_folder, 0}),
            static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(t::folder_names(folder), (std::vector<std::wstring>{L"album\\"}));
  EXPECT_EQ(t::read_file_bytes(folder + L"\\album\\one.txt"), "first");
  EXPECT_EQ(t::read_file_bytes(folder + L"\\album\\deep\\two.txt"), "second");
}

TEST_F(archive_drops_test, an_archive_folder_dropped_with_alt_gives_one_shortcut_named_after_it) {
  ASSERT_TRUE(object);
  t::modifier_keys_t alt(true, false, false);
  EXPECT_EQ(t::drag_and_drop(target.get(), object.get(), MK_LBUTTON, effects, {at_folder, 0}),
            static_cast<DWORD>(DROPEFFECT_LINK));
  EXPECT_EQ(t::folder_names(folder), (std::vector<std::wstring>{L"album.lnk"}));
}

}  // namespace
