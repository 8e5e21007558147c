// The shared drop target, called directly as OLE would: the effect table over folders of the test's
// own on two drives, programs, read-only folders and playlists; the drops (shell copy and move,
// shortcuts, virtual files of another program, a program run, the right-drop menu, playlist moves and
// inserts) and what hostile data from another program cannot make it do.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/support/sandbox.h"
#include "tests/ui/dnd_support.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/drop_target.h"

namespace {

namespace t = g_t::test;
using g_t::com_ptr_t;
using g_t::data_object_base_t;
using g_t::drop_target_t;
using g_t::path_t;
using vfile_t = t::foreign_data_object_t::virtual_file_t;

// Drives one drop_target_t with real folders, real shell operations and both the program's own and
// foreign data objects. The fixture lays out the folders, gives the view one item per x position
// and wires view, host and target together; hover and drop then play a whole drag and return the
// effect. Most tests compare that effect first and the folder or playlist contents afterwards.
// Copies and moves need wait_transfers before the folders are read, while shortcuts are looked up
// at once. Some tests skip the drag and set data_object by hand to call write_virtual_files
// directly.
constexpr DWORD all_effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
const std::wstring computer_folder = L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

std::wstring temp_dir() { return t::temp_folder(); }

class drop_target_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::OleInitialize(nullptr); }

  drop_target_test() {
    // The process id keeps test runs at the same time out of each other's folders.
    const std::wstring id = std::to_wstring(::GetCurrentProcessId());
    root = t::fresh_folder(temp_dir(), L"velkin_dnd_" + id);
    // The cases for another drive rely on Z: not being the drive of the temporary folder.
    other_drive = t::fresh_folder(L"Z:\\tmp", L"velkin_dnd_" + id);
    t::make_items(root, {L"a\\", L"b\\", L"a\\x.txt", L"a\\y.txt", L"plain.txt"});
    t::make_items(other_drive, {L"z.txt"});
    // Writes its arguments and then its current folder. The output name is relative, so args.txt
    // also shows where the program was started.
    t::write_file_bytes(root + L"\\prog.bat", "@echo %*> args.txt\r\n@cd>> args.txt\r\n");
    // Items of the view at x = 0, 1, ...
    for (const wchar_t* name : {L"a", L"b", L"prog.bat", L"plain.txt"}) view.items.push_back(t::fs_path(root + L"\\" + name));
    target.attach(new drop_target_t(&view, &host, host.get_handle()));
  }
  ~drop_target_test() override {
    // The target holds pointers to the view and the host and may hold a data object, so it goes
    // before the folders are cleared away.
    target.reset();
    t::remove_tree(root);
    t::remove_tree(other_drive);
  }

  // These follow the order in which the constructor fills view.items; 99 lies past the end and
  // hits nothing.
  static constexpr int at_a = 0, at_b = 1, at_prog = 2, at_plain = 3, at_nothing = 99;

  // The effect DragOver reports at item `x`, then the drag leaves.
  DWORD hover(IDataObject* data, int x, DWORD keys = MK_LBUTTON, DWORD allowed = all_effects) {
    DWORD effect = allowed;
    target->DragEnter(data, keys, {x, 0}, &effect);
    // DragEnter has overwritten the value with its own answer; DragOver must start from the
    // allowed set again.
    effect = allowed;
    target->DragOver(keys, {x, 0}, &effect);
    // Ends the drag, so that the next hover on the same target starts without leftovers.
    target->DragLeave();
    return effect;
  }
  DWORD drop(IDataObject* data, int x, DWORD keys = MK_LBUTTON, DWORD allowed = all_effects) {
    return t::drag_and_drop(target.get(), data, keys, allowed, {x, 0});
  }
  // The new object's first reference goes to the pointer. A temporary result lives to the end of
  // the full expression, so files({x}).get() is good for the whole call it is passed to.
  com_ptr_t<t::foreign_data_object_t> files(const std::vector<std::wstring>& names) {
    com_ptr_t<t::foreign_data_object_t> data;
    data.attach(new t::foreign_data_object_t());
    data->set_files(names);
    return data;
  }
  com_ptr_t<t::foreign_data_object_t> virtual_files(const std::vector<vfile_t>& list, UINT claimed = 0) {
    com_ptr_t<t::foreign_data_object_t> data;
    data.attach(new t::foreign_data_object_t());
    data->set_virtual_files(list, claimed);
    return data;
  }

  // The order matters: the target is built from the host's handle and the view, and as a later
  // member it is destroyed before both.
  t::window_scope_t window{0};
  t::dnd_host_t host;
  t::dnd_view_t view;
  com_ptr_t<drop_target_t> target;
  std::wstring root, other_drive;
};

TEST_F(drop_target_test, the_effect_follows_the_table) {
  const std::wstring x = root + L"\\a\\x.txt", z = other_drive + L"\\z.txt";
  path_t x_path = t::fs_path(x);
  path_t* x_items[] = {&x_path};
  DWORD own_effects = 0;
  com_ptr_t<data_object_base_t> own_link_only;
  own_link_only.attach(data_object_base_t::create_data_object(x_items, 1, &own_effects));
  ASSERT_TRUE(own_link_only);
  // Set by hand to make the object act like an item dragged from a status bar: without Alt it
  // gives no effect, and Ctrl does not turn it into a copy.
  own_link_only->link_only = true;
  path_t search;
  // A search has no file behind it that could be copied or moved, so a shortcut is the expected
  // result.
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(search, L"<Everything>\\holiday"));
  path_t* search_items[] = {&search};
  com_ptr_t<data_object_base_t> own_search;
  own_search.attach(data_object_base_t::create_data_object(search_items, 1, &own_effects));
  auto foreign_virtual = virtual_files({{L"v.txt", "v"}});
  auto foreign_both = virtual_files({{L"v.txt", "v"}});
  // Adds a plain file list to the same object. The list takes precedence, so the result is the
  // usual MOVE on one drive instead of the LINK for virtual files.
  foreign_both->set_files({x});

  // The mixed list holds one file from each drive; a single file from elsewhere is enough to make
  // the default a copy.
  auto fx = files({x}), fz = files({z}), fa = files({root + L"\\a"}), fxz = files({x, z}),
       fc = files({computer_folder});
  struct case_t {
    const char* name;
    IDataObject* data;
    int at;
    bool alt, ctrl, shift;
    DWORD expected;
    // An effect that is not allowed gives 0 and is not swapped for another: a move within one
    // drive with only COPY and LINK allowed does nothing.
    DWORD allowed = all_effects;
  } cases[] = {
      {"files onto their own folder", fx.get(), at_a, false, false, false, 0},
      {"the same with Ctrl", fx.get(), at_a, false, true, false, DROPEFFECT_COPY},
      {"a folder onto itself", fa.get(), at_a, false, true, false, 0},
      {"the same drive", fx.get(), at_b, false, false, false, DROPEFFECT_MOVE},
      {"the same drive with Ctrl", fx.get(), at_b, false, true, false, DROPEFFECT_COPY},
      {"the same drive with Alt", fx.get(), at_b, true, false, false, DROPEFFECT_LINK},
      {"another drive", fz.get(), at_b, false, false, false, DROPEFFECT_COPY},
      {"another drive with Shift", fz.get(), at_b, false, false, true, DROPEFFECT_MOVE},
      {"one file of another drive among others", fxz.get(), at_b, false, false, false, DROPEFFECT_COPY},
      {"the Computer folder", fc.get(), at_b, false, false, false, DROPEFFECT_LINK},
      {"the Computer folder with Ctrl", fc.get(), at_b, false, true, false, DROPEFFECT_LINK},
      {"onto a program", fx.get(), at_prog, false, false, false, DROPEFFECT_LINK},
      {"onto another file", fx.get(), at_plain, false, false, false, 0},
      {"onto nothing", fx.get(), at_nothing, false, false, false, 0},
      {"foreign virtual files", foreign_virtual.get(), at_b, false, false, false, DROPEFFECT_LINK},
      {"foreign virtual files with only COPY allowed", foreign_virtual.get(), at_b, false, false, false, 0,
       DROPEFFECT_COPY},
      {"foreign virtual files beside their file list", foreign_both.get(), at_b, false, false, false,
       DROPEFFECT_MOVE},
      {"a status bar's item", own_link_only.get(), at_b, false, false, false, 0},
      {"a status bar's item with Alt", own_link_only.get(), at_b, true, false, false, DROPEFFECT_LINK},
      {"a status bar's item with Ctrl", own_link_only.get(), at_b, false, true, false, 0},
      {"a saved search", own_search.get(), at_b, false, false, false, DROPEFFECT_LINK},
      {"a move the source does not allow", fx.get(), at_b, false, false, false, 0,
       DROPEFFECT_COPY | DROPEFFECT_LINK},
  };
  for (const case_t& c : cases) {
    // The key argument of hover stays MK_LBUTTON throughout, so Alt, Ctrl and Shift reach the
    // target only through the thread's keyboard state.
    t::modifier_keys_t keys(c.alt, c.ctrl, c.shift);
    EXPECT_EQ(hover(c.data, c.at, MK_LBUTTON, c.allowed), c.expected) << c.name;
    // Must hold for refused drags too, since the flag is set while a drag is over the window
    // whatever its effect.
    EXPECT_FALSE(host.dragging) << c.name;
  }
}

TEST_F(drop_target_test, playlists_take_entries_and_moves_but_never_themselves_their_parents_or_the_roots) {
  t::test_tree_t tree;
  g_t::pl_item_t* music = t::add_folder(tree.root, L"music");
  g_t::pl_item_t* rock = t::add_folder(music, L"rock");
  g_t::pl_item_t* other = t::add_folder(tree.root, L"other");
  g_t::pl_item_t* assigned = t::add_assigned(tree.root, root + L"\\a");
  // Fills the assigned folder's children; children_at(0) below depends on it.
  ASSERT_TRUE(tree.fs->update_pl_item_block(assigned, true));
  g_t::pl_item_t* in_assigned = assigned->children_at(0);
  // Gives the root the temporary child read on the next line; detach_window at the end is its
  // counterpart.
  tree.fs->attach_window();
  g_t::pl_item_t* window_child = tree.root->temp[0];
  ASSERT_NE(window_child, nullptr);
  auto entry = [&](g_t::pl_item_t* node) {
    path_t p;
    EXPECT_TRUE(tree.fs->make_path_from_pl_item(p, node));
    return p;
  };
  // Replaces the fixture's items, so the positions named below apply here and at_a to at_plain do
  // not.
  view.items = {entry(music), entry(rock), entry(other), entry(assigned)};
  constexpr int at_music = 0, at_rock = 1, at_other = 2, at_assigned = 3;
  // The list is taken by value because create_data_object wants a plain pointer to the nodes.
  auto dragged = [](std::vector<g_t::pl_item_t*> nodes) {
    DWORD effects = 0;
    com_ptr_t<data_object_base_t> object;
    object.attach(g_t::pl_item_t::create_data_object(nodes.data(), static_cast<int>(nodes.size()), &effects));
    return object;
  };
  // MOVE is absent: moving a playlist has an effect bit of its own, which only a drag of playlist
  // items allows.
  const DWORD pl_allowed = DROPEFFECT_COPY | DROPEFFECT_LINK | g_t::PL_EFFECT_PLAYLIST;
  struct case_t {
    const char* name;
    com_ptr_t<data_object_base_t> data;
    int at;
    // 0 is also right for rock onto music, since rock already lies there. An entry of an assigned
    // folder mirrors the disk, so it is linked and not moved.
    DWORD expected;
  } cases[] = {
      {"a playlist onto itself", dragged({rock}), at_rock, 0},
      {"a playlist onto its parent", dragged({rock}), at_music, 0},
      {"the root", dragged({tree.root}), at_other, 0},
      {"a window's own child", dragged({window_child}), at_other, 0},
      {"a playlist onto another", dragged({rock}), at_other, g_t::PL_EFFECT_PLAYLIST},
      {"an entry of an assigned folder", dragged({in_assigned}), at_other, DROPEFFECT_LINK},
      {"a playlist onto an assigned folder", dragged({other}), at_assigned, 0},
  };
  for (case_t& c : cases) EXPECT_EQ(hover(c.data.get(), c.at, MK_LBUTTON, pl_allowed), c.expected) << c.name;
  // Dragged with the ordinary effects, so the playlist bit is not on offer and files arrive as
  // links.
  EXPECT_EQ(hover(files({root + L"\\a\\x.txt"}).get(), at_other), DROPEFFECT_LINK) << "files become entries";
  tree.fs->detach_window();
}

TEST_F(drop_target_test, playlist_moves_and_inserts_are_undoable_and_a_name_that_makes_no_item_adds_nothing) {
  t::test_tree_t tree;
  g_t::pl_item_t* music = t::add_folder(tree.root, L"music");
  g_t::pl_item_t* rock = t::add_folder(music, L"rock");
  g_t::pl_item_t* other = t::add_folder(tree.root, L"other");
  path_t at_other;
  ASSERT_TRUE(tree.fs->make_path_from_pl_item(at_other, other));
  view.items = {at_other};
  {
    g_t::pl_item_t* nodes[] = {rock};
    DWORD effects = 0;
    com_ptr_t<data_object_base_t> object;
    object.attach(g_t::pl_item_t::create_data_object(nodes, 1, &effects));
    // Uses the effects that create_data_object filled in, as a real drag source would pass them.
    EXPECT_EQ(drop(object.get(), 0, MK_LBUTTON, effects), g_t::PL_EFFECT_PLAYLIST);
  }
  EXPECT_EQ(t::child_names(other), (std::vector<std::wstring>{L"rock"}));
  EXPECT_TRUE(t::child_names(music).empty());
  // One undo has to reverse both halves of the move: out of `other` and back into `music`.
  tree.fs->undo_pl();
  EXPECT_EQ(t::child_names(music), (std::vector<std::wstring>{L"rock"}));

  // The middle name makes no item. It must not stop the one after it, so two of the three are
  // added.
  EXPECT_EQ(drop(files({root + L"\\a\\x.txt", L"<Playlist>\\no such list", root + L"\\plain.txt"}).get(), 0),
            DROPEFFECT_LINK);
  std::vector<std::wstring> names = t::child_names(other);
  ASSERT_EQ(names.size(), 2u) << "the name that makes no item is left out";
  // Only part of the name is compared, so it does not matter whether the extension is shown.
  EXPECT_NE(names[0].find(L"x"), std::wstring::npos);
  EXPECT_NE(names[1].find(L"plain"), std::wstring::npos);
  // Both entries came from one drop, so a single undo removes them together.
  tree.fs->undo_pl();
  EXPECT_TRUE(t::child_names(other).empty());
  EXPECT_FALSE(host.dragging) << "Alt opens the menu bar again after a drop onto a playlist";
}

TEST_F(drop_target_test, files_are_copied_and_moved_through_the_shell) {
  const std::wstring x = root + L"\\a\\x.txt", y = root + L"\\a\\y.txt";
  {
    // Limited to this block: with Ctrl still down, the second drop would copy instead of move.
    t::modifier_keys_t ctrl(false, true, false);
    EXPECT_EQ(drop(files({x}).get(), at_b), DROPEFFECT_COPY);
  }
  // The drop may return while the shell is still working; without the wait the listing could come
  // too early.
  ASSERT_TRUE(t::wait_transfers());
  EXPECT_EQ(t::folder_names(root + L"\\b"), (std::vector<std::wstring>{L"x.txt"}));
  // The source of a copy must remain with its contents; make_items wrote this text.
  EXPECT_EQ(t::read_file_bytes(x), "data of a\\x.txt");
  EXPECT_EQ(drop(files({y}).get(), at_b), DROPEFFECT_MOVE);
  ASSERT_TRUE(t::wait_transfers());
  EXPECT_EQ(t::folder_names(root + L"\\b"), (std::vector<std::wstring>{L"x.txt", L"y.txt"}));
  EXPECT_EQ(t::folder_names(root + L"\\a"), (std::vector<std::wstring>{L"x.txt"}));
  EXPECT_EQ(view.calls.back(), "drop");
  EXPECT_FALSE(host.dragging);
}

TEST_F(drop_target_test, shortcuts_get_free_numbered_names) {
  const std::wstring x = root + L"\\a\\x.txt";
  t::modifier_keys_t alt(true, false, false);
  // Each round finds the names of the earlier ones taken: x.lnk, then x[1].lnk, then x[2].lnk.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(drop(files({x}).get(), at_b), DROPEFFECT_LINK);
  EXPECT_EQ(t::folder_names(root + L"\\b"), (std::vector<std::wstring>{L"x.lnk", L"x[1].lnk", L"x[2].lnk"}));
  // With false the extension stays in the name, giving x.txt.lnk, where the drops above gave
  // x.lnk.
  EXPECT_EQ(drop_target_t::make_link_name(root + L"\\b", L"x.txt", false), root + L"\\b\\x.txt.lnk");
}

TEST_F(drop_target_test, foreign_shell_items_get_shortcuts_with_cleaned_names) {
  g_t::co_idlist_ptr_t item(::ILCreateFromPathW((root + L"\\plain.txt").c_str()));
  ASSERT_TRUE(item);
  // Starts with an empty descriptor list, so the shell items added next are all there is to drop.
  com_ptr_t<t::foreign_data_object_t> data = virtual_files({});
  data->set_items({item.get()});
  EXPECT_EQ(drop(data.get(), at_b), DROPEFFECT_LINK);
  std::vector<std::wstring> names = t::folder_names(root + L"\\b");
  ASSERT_EQ(names.size(), 1u);
  // Whether the shell shows the extension depends on the user's settings, so only the first five
  // letters are certain.
  EXPECT_EQ(names[0].substr(0, 5), L"plain");
  // Outer blanks and the tab go, and so do the characters that file names may not contain, leaving
  // the eight letters.
  EXPECT_EQ(g_t::clean_file_name(L"  a<b>:c*d?\"e|f/g\\h\t "), L"abcdefgh");
  // Nothing may be left over, so callers need a name to fall back on.
  EXPECT_EQ(g_t::clean_file_name(L" \\/:*?\"<>| "), L"");
}

TEST_F(drop_target_test, virtual_files_of_one_folder_land_in_one_numbered_folder_whole_despite_short_reads) {
  // The name "a" is now taken, which forces the dropped folder to become a[1]. Both files have to
  // follow it there and not mix with the existing folder.
  t::make_items(root + L"\\b", {L"a\\"});
  const std::string big(10000, 'q');  // read back 1000 bytes at a time
  auto data = virtual_files({{L"a", "", FILE_ATTRIBUTE_DIRECTORY}, {L"a\\x.txt", big}, {L"a\\y.txt", "why"}});
  // write_virtual_files reads from data_object. No drag sets it here, so the test does and clears
  // it again afterwards.
  target->data_object = data.get();
  target->write_virtual_files(root + L"\\b");
  target->data_object = nullptr;
  EXPECT_EQ(t::folder_names(root + L"\\b\\a[1]"), (std::vector<std::wstring>{L"x.txt", L"y.txt"}));
  // Comparing the whole text would show a lost, repeated or cut chunk.
  EXPECT_EQ(t::read_file_bytes(root + L"\\b\\a[1]\\x.txt"), big);
}

TEST_F(drop_target_test, foreign_names_never_leave_the_folder_and_a_failed_copy_leaves_no_file) {
  const std::wstring b = root + L"\\b";
  // An empty `inside` means the entry is refused outright, while parent steps are dropped and the
  // rest of the name is kept. In the last case the stream fails part way: broken.txt must be gone
  // and after.txt is not written either.
  struct case_t {
    const char* name;
    std::vector<vfile_t> files;
    std::vector<std::wstring> inside;  // what the folder holds afterwards
  } cases[] = {
      {"parent steps", {{L"..\\..\\up.txt", "u"}}, {L"up.txt"}},
      {"parent steps inside", {{L"d\\..\\..\\e.txt", "e"}}, {L"d\\", L"d\\e.txt"}},
      {"a rooted name", {{L"\\rooted.txt", "r"}}, {}},
      {"a drive", {{L"C:\\drive.txt", "d"}}, {}},
      {"a stream", {{L"s.txt:hidden", "s"}}, {}},
      {"dots only", {{L"...\\.\\dots.txt", "d"}}, {L"dots.txt"}},
      {"a stream that fails", {{L"broken.txt", std::string(5000, 'b'), 0, 2000}, {L"after.txt", "a"}}, {}},
  };
  for (const case_t& c : cases) {
    // Emptied for each case, so the listing shows the files of this case alone.
    t::fresh_folder(root, L"b");
    auto data = virtual_files(c.files);
    target->data_object = data.get();
    target->write_virtual_files(b);
    std::vector<std::wstring> inside = t::folder_names(b);
    // Walks a second listing, because adding to `inside` while looping over it would invalidate
    // the loop. Names below a folder get its prefix, as in d\e.txt.
    for (const std::wstring& sub : t::folder_names(b))
      if (sub.back() == L'\\')
        for (const std::wstring& name : t::folder_names(b + L"\\" + sub)) inside.push_back(sub + name);
    EXPECT_EQ(inside, c.inside) << c.name;
    // Catches a file that climbed one level, for example d\..\..\e.txt taken literally from b.
    EXPECT_EQ(t::folder_names(root), (std::vector<std::wstring>{L"a\\", L"b\\", L"plain.txt", L"prog.bat"}))
        << c.name;
    for (const wchar_t* escaped : {L"\\up.txt", L"\\e.txt", L"\\rooted.txt", L"\\drive.txt"})
      EXPECT_FALSE(::PathFileExistsW((temp_dir() + escaped).c_str())) << c.name;
  }
  // A block that claims more descriptors than it holds: only those it holds are read.
  t::fresh_folder(root, L"b");
  auto overstated = virtual_files({{L"one.txt", "1"}}, 1000000);
  target->data_object = overstated.get();
  target->write_virtual_files(b);
  EXPECT_EQ(t::folder_names(b), (std::vector<std::wstring>{L"one.txt"}));
  target->data_object = nullptr;
}

TEST_F(drop_target_test, a_damaged_item_array_gives_no_items) {
  // The bytes are built with explicit lengths, since they contain zeros that would otherwise cut
  // them short.
  struct case_t {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a count past the block", std::string("\xff\xff\x00\x00", 4) + std::string(8, '\0')},
      {"an offset past the block", std::string("\x01\x00\x00\x00\x0c\x00\x00\x00\x00\x10\x00\x00\x00\x00", 14)},
      {"a list running past the block", std::string("\x01\x00\x00\x00\x0c\x00\x00\x00\x0e\x00\x00\x00\x00\x00\x40\x00", 16)},
  };
  for (const case_t& c : cases) {
    auto data = virtual_files({});
    data->set_idlist_array(c.bytes);
    // Passes no effect pointer, so DragEnter must also cope with null.
    target->DragEnter(data.get(), MK_LBUTTON, {at_b, 0}, nullptr);
    EXPECT_TRUE(target->drop_idls.empty()) << c.name;
    target->DragLeave();
  }
}

TEST_F(drop_target_test, a_program_runs_in_its_folder_with_each_existing_dropped_file_quoted) {
  const std::wstring x = root + L"\\a\\x.txt", spaced = root + L"\\a\\with space.txt";
  t::write_file_bytes(spaced, "s");
  // Of the four names only the first two exist. The last contains quotes that would add an
  // argument of its own if it were put on the command line unchecked.
  EXPECT_EQ(drop(files({x, spaced, root + L"\\a\\gone.txt", root + L"\\a\\x.txt\" \"extra"}).get(), at_prog),
            DROPEFFECT_LINK);
  const std::wstring out = root + L"\\args.txt";
  // The program runs on its own after the drop returns. Two line ends mean that both the arguments
  // and the folder have been written.
  ASSERT_TRUE(t::pump_until(
      [&] {
        std::string text = t::read_file_bytes(out);
        return std::count(text.begin(), text.end(), '\n') >= 2;
      },
      20000));
  const std::string got = t::read_file_bytes(out);
  // Cuts each character to one byte, which is enough for paths in plain ASCII.
  auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
  // Looks for both files side by side, each in its own quotes, so the blank in the second cannot
  // split it.
  EXPECT_NE(got.find("\"" + narrow(x) + "\" \"" + narrow(spaced) + "\""), std::string::npos) << got;
  EXPECT_EQ(got.find("gone"), std::string::npos) << got;
  EXPECT_EQ(got.find("extra"), std::string::npos) << got;
  EXPECT_NE(got.find(narrow(root)), std::string::npos) << "started in its own folder: " << got;
}

TEST_F(drop_target_test, the_right_drop_menu_offers_only_what_both_sides_allow_and_its_answer_is_the_drop) {
  const std::wstring x = root + L"\\a\\x.txt";
  auto right_drop = [&](IDataObject* data, std::vector<WPARAM> keys, DWORD allowed = all_effects) {
    // Posted before the drop, because the drop does not return while the menu is open; the menu's
    // own message loop picks the keys up.
    for (WPARAM key : keys) ::PostMessageW(host.get_handle(), WM_KEYDOWN, key, 0);
    // The right button is reported on entering and moving only, since drag_and_drop passes 0 to
    // Drop.
    return drop(data, at_b, MK_RBUTTON, allowed);
  };
  EXPECT_EQ(right_drop(files({x}).get(), {VK_ESCAPE}), 0u) << "dismissed";
  // A dismissed menu must leave the folder untouched, not fall back to the default move.
  EXPECT_EQ(t::folder_names(root + L"\\b"), std::vector<std::wstring>{});
  // The rows: copy, move, shortcut.
  EXPECT_EQ(right_drop(files({x}).get(), {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}), DROPEFFECT_LINK);
  EXPECT_EQ(t::folder_names(root + L"\\b"), (std::vector<std::wstring>{L"x.lnk"}));
  EXPECT_EQ(right_drop(files({x}).get(), {VK_DOWN, VK_RETURN}), DROPEFFECT_COPY);
  // Needed for the copy only; the shortcut above was already there when the drop returned.
  ASSERT_TRUE(t::wait_transfers());
  EXPECT_EQ(t::folder_names(root + L"\\b"), (std::vector<std::wstring>{L"x.lnk", L"x.txt"}));
  // A source that allows no move: the first rows are copy and shortcut.
  EXPECT_EQ(right_drop(files({x}).get(), {VK_DOWN, VK_DOWN, VK_RETURN}, DROPEFFECT_COPY | DROPEFFECT_LINK),
            DROPEFFECT_LINK);
  // A link-only object: the shortcut row alone.
  path_t x_path = t::fs_path(x);
  path_t* items[] = {&x_path};
  DWORD effects = 0;
  com_ptr_t<data_object_base_t> own;
  own.attach(data_object_base_t::create_data_object(items, 1, &effects));
  // Limits the object to shortcuts, so one step down already lands on that row.
  own->link_only = true;
  EXPECT_EQ(right_drop(own.get(), {VK_DOWN, VK_RETURN}), DROPEFFECT_LINK);
  // Three answers chose the shortcut and one the copy, hence three numbered links beside x.txt.
  EXPECT_EQ(t::folder_names(root + L"\\b"), (std::vector<std::wstring>{L"x.lnk", L"x.txt", L"x[1].lnk", L"x[2].lnk"}));
  EXPECT_FALSE(host.dragging);
}

TEST_F(drop_target_test, a_saved_search_gives_a_shortcut_named_after_it) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  path_t holiday, hostile;
  ASSERT_TRUE(fs->make_path(holiday, L"<Everything>\\holiday"));
  ASSERT_TRUE(fs->make_path(hostile, L"<Everything>\\holiday"));
  // Cleaning takes away every character of this name, so its shortcut gets the general name
  // everything.lnk, while the other keeps holiday.lnk.
  hostile.disp_name.assign(L" <*?> ");
  path_t* items[] = {&holiday, &hostile};
  DWORD effects = 0;
  com_ptr_t<data_object_base_t> object;
  object.attach(data_object_base_t::create_data_object(items, 2, &effects));
  EXPECT_EQ(drop(object.get(), at_b, MK_LBUTTON, effects), DROPEFFECT_LINK);
  EXPECT_EQ(t::folder_names(root + L"\\b"), (std::vector<std::wstring>{L"everything.lnk", L"holiday.lnk"}));
}

TEST_F(drop_target_test, after_every_drop_the_menu_bar_may_open_again) {
  // None of these drops does anything: over b the default move is not allowed, and the other two
  // places take no files. The flag must be cleared all the same.
  for (int at : {at_b, at_nothing, at_plain}) {
    drop(files({root + L"\\a\\x.txt"}).get(), at, MK_LBUTTON, DROPEFFECT_LINK);
    EXPECT_FALSE(host.dragging) << at;
  }
  DWORD effect = all_effects;
  // The test's own reference to the object ends with this statement, while the drag goes on until
  // DragLeave.
  target->DragEnter(files({root + L"\\a\\x.txt"}).get(), MK_LBUTTON, {at_b, 0}, &effect);
  EXPECT_TRUE(host.dragging) << "while a drag is over the window";
  target->DragLeave();
  EXPECT_FALSE(host.dragging);
  EXPECT_EQ(view.calls.back(), "leave");
}

}  // namespace
