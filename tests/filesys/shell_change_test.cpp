// Shell change notifications end to end under the shell's own delivery: a watched folder's node
// following new, renamed and deleted items, the event records and the order of their receivers, the
// overlay pass after a burst of item updates, the switch that turns the receivers off, and
// notifications that wait for a busy plug-in host.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <thread>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/idlist.h"
#include "core/clients/saver_link.h"
#include "core/settings/config_params.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/support/parked_saver.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::change_notify_t;
using g_t::filesys_t;
using g_t::pl_item_t;
using g_t::test::child_names;
using g_t::test::find_named;
using g_t::test::pump_until;
using names_t = std::vector<std::wstring>;

g_t::saver_t::options_t idle_link_options() {
  return g_t::test::parked_saver_options(L"shell_change_test");
}

// Events about one item, such as a create or a delete, leave b empty and pass null for the second
// item. No flush flag is given, so delivery may come after the return and the tests pump messages
// to see it.
void notify_path(LONG event, const std::wstring& a, const std::wstring& b = L"") {
  ::SHChangeNotify(event, SHCNF_PATHW, a.c_str(), b.empty() ? nullptr : b.c_str());
}

bool starts_with(const std::wstring& s, const std::wstring& head) {
  // The length is compared first, so a text shorter than the head never matches. Case is ignored,
  // as in Windows paths: "c:\Dir\a.txt" starts with "C:\dir".
  return s.size() >= head.size() && _wcsnicmp(s.c_str(), head.c_str(), head.size()) == 0;
}

class shell_change : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_t::test::use_test_scheduler();
    // From here on changes to the tree mark this fixture's link, which is how the tests can ask it
    // whether the playlist is dirty.
    filesys_t::install_saver_sources(link);
  }
  void TearDown() override {
    // The fixture's link is destroyed soon after this, so the sources move to a saver that lives
    // until the process ends. Being static, it is built once and serves the teardown of each test.
    static g_t::saver_t parked(idle_link_options());
    filesys_t::install_saver_sources(parked);
  }
  std::wstring folder(const std::wstring& name, const names_t& names) {
    std::wstring dir = base + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    g_t::test::make_items(dir, names);
    return dir;
  }

  g_t::test::sandbox_t box{"shell_change"};
  // The long prefix is taken off because the tests compare these paths with the ones that nodes
  // and event records report.
  std::wstring base = g_t::without_long_prefix(box.dir());
  g_t::test::test_tree_t tree;
  // Taken from tree, so it has to be declared after it.
  filesys_t* fs = tree.fs;
  g_t::test::window_scope_t window{0};
  g_t::saver_t link{idle_link_options()};
};

TEST_F(shell_change, a_watched_folders_node_follows_new_renamed_and_deleted_items) {
  std::wstring dir = folder(L"watched", {L"a.txt", L"b.txt"});
  g_t::test::view_recorder_t views;
  change_notify_t notify(nullptr);
  // The shell returns 0 when it refuses a registration, and the waits below would then just time
  // out.
  ASSERT_NE(notify.registration, 0u);
  pl_item_t* node = g_t::test::add_assigned(tree.root, dir);
  ASSERT_NE(node, nullptr);
  bool opened = false;
  ASSERT_TRUE(g_t::test::run_async([&] { opened = fs->open_pl_item_async(node); }));
  ASSERT_TRUE(opened);
  g_t::pl_hold_t view(node);  // a view shows it
  ASSERT_EQ(child_names(node), (names_t{L"a.txt", L"b.txt"}));

  // The file is made first, so the event tells of something already true on the disk.
  g_t::test::make_items(dir, {L"c.txt"});
  notify_path(SHCNE_CREATE, dir + L"\\c.txt");
  ASSERT_TRUE(pump_until([&] { return find_named(node, L"c.txt") != nullptr; }));
  EXPECT_TRUE(link.is_dirty(g_t::saver_playlist));
  // The shell may deliver more than the one event sent here, so only a minimum is checked. However
  // many were retrieved, the same number must have been released.
  EXPECT_GE(notify.retrieved_count, 1u);
  EXPECT_EQ(notify.released_count, notify.retrieved_count);

  const std::wstring renamed = base + L"renamed";
  ASSERT_TRUE(::MoveFileW(dir.c_str(), renamed.c_str()));
  notify_path(SHCNE_RENAMEFOLDER, dir, renamed);
  ASSERT_TRUE(pump_until([&] { return _wcsicmp(node->unique_name.c_str(), L"renamed") == 0; }));
  {
    // The nodes' fields are read under the tree's lock, and the scope ends before messages are
    // pumped again.
    g_t::lock_t l(fs->cs);
    EXPECT_STREQ(node->name.c_str(), L"renamed");
    EXPECT_EQ(_wcsicmp(node->path.get_fs_path(), renamed.c_str()), 0);
    EXPECT_STREQ(filesys_t::find_last_name(node->path.path.c_str()), L"renamed");
    for (pl_item_t* child : *node) {
      if (child->is_placeholder) continue;
      // Renaming the folder has to rewrite the paths of its children too, in both forms:
      // watched\a.txt becomes renamed\a.txt.
      EXPECT_TRUE(starts_with(child->path.path.c_str(), node->path.path.c_str()));
      EXPECT_TRUE(starts_with(child->path.get_fs_path(), renamed + L"\\"));
    }
  }
  EXPECT_EQ(child_names(node), (names_t{L"a.txt", L"b.txt", L"c.txt"}));

  // The delete is announced under the new path, so it finds the child only if the rename has
  // reached the children's paths.
  ASSERT_TRUE(::DeleteFileW((renamed + L"\\a.txt").c_str()));
  notify_path(SHCNE_DELETE, renamed + L"\\a.txt");
  ASSERT_TRUE(pump_until([&] { return find_named(node, L"a.txt") == nullptr; }));
  EXPECT_EQ(child_names(node), (names_t{L"b.txt", L"c.txt"}));
  EXPECT_GT(views.count("pl pane"), 0u);
}

TEST_F(shell_change, a_rename_known_only_by_its_lists_renames_the_nodes_assigned_to_the_old_list) {
  std::wstring dir = folder(L"by_list", {L"a.txt"});
  pl_item_t* node = g_t::test::add_assigned(tree.root, dir);
  ASSERT_NE(node, nullptr);
  // Loads the children before the rename, so that there is a child whose path has to follow.
  ASSERT_TRUE(fs->update_pl_item_block(node, true));
  pl_item_t* a = find_named(node, L"a.txt");
  ASSERT_NE(a, nullptr);
  {
    g_t::lock_t l(fs->cs);
    // Makes the node its parent's current child under the old name. The parent keeps that as text,
    // so a rename that missed it would leave it naming no child.
    tree.root->current_name = node->unique_name;
    node->current_name.assign(L"a.txt");
  }
  const uint32_t changes = node->change_count;
  const std::wstring renamed = base + L"by_list2";
  ASSERT_TRUE(::MoveFileW(dir.c_str(), renamed.c_str()));
  // The list can be made only after the move, because the shell parses the path and needs the item
  // to exist.
  g_t::co_idlist_ptr_t new_list(::ILCreateFromPathW(renamed.c_str()));
  ASSERT_NE(new_list.get(), nullptr);

  // Zeroing leaves both path texts empty. No change_notify_t is created in this test: the event is
  // built by hand and goes straight to on_shell_change.
  change_notify_t::cn_event_t ev = {};
  ev.event = SHCNE_RENAMEFOLDER;
  {
    g_t::lock_t l(fs->cs);
    // The event gets a clone, since it is handed to free_event later while the node goes on using
    // its own list.
    ev.idl1 = g_t::clone_idlist(node->path.idl.get());
  }
  ev.idl2 = fs->normalize_notify_idl(new_list.get());
  fs->on_shell_change(&ev);  // no path texts: the lists decide
  change_notify_t::free_event(ev);

  g_t::lock_t l(fs->cs);
  EXPECT_STREQ(node->unique_name.c_str(), L"by_list2");
  EXPECT_STREQ(node->name.c_str(), L"by_list2");
  EXPECT_STREQ(tree.root->current_name.c_str(), L"by_list2");  // the parent's current child follows
  EXPECT_EQ(_wcsicmp(node->path.get_fs_path(), renamed.c_str()), 0);
  EXPECT_EQ(_wcsicmp(a->path.get_fs_path(), (renamed + L"\\a.txt").c_str()), 0);
  // The separator belongs to the head, so a path that only begins with the same letters, such as
  // by_list22, would not pass.
  EXPECT_TRUE(starts_with(a->path.path.c_str(), std::wstring(node->path.path.c_str()) + L"\\"));
  EXPECT_GT(node->change_count, changes);
  EXPECT_TRUE(link.is_dirty(g_t::saver_playlist));
}

TEST_F(shell_change, receivers_hear_a_rename_in_order_once_per_window_in_use_with_both_paths) {
  // A drive and two folders.
  const std::wstring top = L"C:\\shell_change_" + std::to_wstring(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryW(top.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((top + L"\\old").c_str(), nullptr));
  struct cleanup_t {
    std::wstring dir;
    ~cleanup_t() { g_t::test::remove_tree(dir); }
  } cleanup{top};
  // Only windows 0 and 3 are in use. The spare one and the one being built must not show up in the
  // calls.
  g_t::test::view_recorder_t views({{0, g_t::window_in_use},
                                    {1, g_t::window_spare},
                                    {2, g_t::window_being_built},
                                    {3, g_t::window_in_use}});
  change_notify_t notify(nullptr);
  ASSERT_TRUE(::MoveFileW((top + L"\\old").c_str(), (top + L"\\new").c_str()));
  notify_path(SHCNE_RENAMEFOLDER, top + L"\\old", top + L"\\new");
  // The pins are the last receiver in the expected order, so once they have been called the rest
  // of the round is recorded as well.
  ASSERT_TRUE(pump_until([&] { return views.count("pins") > 0; }));

  // The expected round has 2 + 2 * 6 + 1 = 15 calls: bookmarks and profiles first, then six
  // receivers for each window in use, one window after the other, and the pins at the end.
  std::vector<std::string> expected = {"bookmarks w0", "profiles w0"};
  for (const char* w : {" w0", " w3"})
    for (const char* what : {"filelist", "tree0", "tree1", "address0", "address1", "viewer"})
      expected.push_back(what + std::string(w));
  expected.push_back("pins w0");
  EXPECT_EQ(views.calls, expected);

  // Two records for one notification, as many as there are windows in use, and each must carry
  // both paths and both lists.
  ASSERT_EQ(views.events.size(), 2u);
  for (const change_notify_t::cn_event_t& ev : views.events) {
    EXPECT_EQ(ev.event, SHCNE_RENAMEFOLDER);
    EXPECT_EQ(std::wstring(ev.path1), top + L"\\old");
    EXPECT_EQ(std::wstring(ev.path2), top + L"\\new");
    // The drive, the top folder and the renamed folder make 3.
    EXPECT_EQ(ev.depth, 3u);
    EXPECT_NE(ev.idl1, nullptr);
    EXPECT_NE(ev.idl2, nullptr);
  }
}

TEST_F(shell_change, an_event_of_the_desktop_has_no_list_and_a_path_too_long_for_the_record_is_left_empty) {
  g_t::test::view_recorder_t views;
  change_notify_t notify(nullptr);
  // A zeroed ITEMIDLIST has a first item of size 0, which makes it an empty list, the shell's form
  // for the desktop itself.
  ITEMIDLIST desktop = {};
  ::SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST, &desktop, nullptr);
  ASSERT_TRUE(pump_until([&] { return !views.events.empty(); }));
  EXPECT_EQ(views.events[0].event, SHCNE_UPDATEDIR);
  EXPECT_EQ(views.events[0].idl1, nullptr);
  EXPECT_EQ(views.events[0].idl2, nullptr);

  // The record's text would name another item if it were cut: it stays empty and the list tells.
  std::wstring long_path = base + std::wstring(300, L'x') + L"\\" + std::wstring(300, L'y');
  // The two names alone take 601 characters, far above MAX_PATH (260). This call builds a list
  // from the text without the item having to exist.
  g_t::co_idlist_ptr_t list(::SHSimpleIDListFromPath(long_path.c_str()));
  ASSERT_NE(list.get(), nullptr);
  // Left uninitialized, so the empty text and the depth of 0 checked below have to be written by
  // make_event.
  change_notify_t::cn_event_t ev;
  change_notify_t::make_event(ev, SHCNE_CREATE, list.get(), nullptr);
  EXPECT_EQ(ev.path1[0], 0);
  EXPECT_EQ(ev.depth, 0u);
  EXPECT_NE(ev.idl1, nullptr);
  change_notify_t::free_event(ev);
}

TEST_F(shell_change, a_burst_of_item_updates_reloads_the_overlays_once_after_the_last) {
  std::wstring dir = folder(L"overlays", {L"a.txt"});
  pl_item_t* marked = g_t::test::add_folder(tree.root, L"marked");
  pl_item_t* plain = g_t::test::add_folder(tree.root, L"plain");
  // The two nodes differ in their index and both start as done. The pass must clear the mark of
  // the one with 5 and leave the one with 4 alone.
  marked->overlay_idx = 5;
  plain->overlay_idx = 4;
  marked->is_overlay_done = plain->is_overlay_done = 1;
  g_t::test::view_recorder_t views;
  change_notify_t notify(nullptr);
  // Nine pauses of 100 ms put the last event about 900 ms after the first. A 500 ms delay counted
  // from the first event would have run out inside the loop, so the check after it shows that each
  // event starts the delay anew.
  for (int i = 0; i < 10; ++i) {
    if (i) g_t::test::pump_for(100);
    notify_path(SHCNE_UPDATEITEM, dir + L"\\a.txt");
  }
  EXPECT_EQ(views.count("ov "), 0u);  // 500 ms after the last one
  ASSERT_TRUE(pump_until([&] { return views.count("ov playlist") > 0; }));
  // Longer than the 500 ms delay, so a second pass would have shown up by now.
  g_t::test::pump_for(700);
  EXPECT_EQ(views.count("ov playlist"), 1u);
  // One window and ten events make ten calls. The overlay pass records its own call as "ov
  // filelist", which is not counted here.
  EXPECT_EQ(views.count("filelist"), 10u);  // each notification reached the receivers
  std::vector<std::string> pass;
  for (const std::string& c : views.calls)
    if (c.compare(0, 3, "ov ") == 0) pass.push_back(c);
  EXPECT_EQ(pass, (std::vector<std::string>{"ov filelist w0", "ov address w0", "ov tree0 w0 +tree0",
                                            "ov tree1 w0 +tree1", "ov playlist w0"}));
  EXPECT_FALSE(marked->is_overlay_done);
  EXPECT_TRUE(plain->is_overlay_done);
}

TEST_F(shell_change, with_the_switch_off_a_notification_is_taken_and_released_but_nobody_hears_it) {
  std::wstring dir = folder(L"off", {});
  g_t::test::view_recorder_t views;
  change_notify_t notify(nullptr);
  // Switched off only after the registration, so the shell still delivers and only the receivers
  // stay silent.
  g_t::config_params_t::inst()->change_notify = 0;
  // The parameters are shared by the whole process. The guard puts the switch back even when an
  // ASSERT leaves the test early.
  struct on_t {
    ~on_t() { g_t::config_params_t::inst()->change_notify = 1; }
  } on;
  g_t::test::make_items(dir, {L"new.txt"});
  notify_path(SHCNE_CREATE, dir + L"\\new.txt");
  ASSERT_TRUE(pump_until([&] { return notify.retrieved_count > 0; }));
  // Retrieval alone proves nothing about the receivers, so a late call gets another 200 ms to
  // appear.
  g_t::test::pump_for(200);
  EXPECT_EQ(notify.released_count, notify.retrieved_count);
  EXPECT_TRUE(views.calls.empty());
}

// A thread that holds a plug-in host until it is let go.
struct busy_host_t {
  explicit busy_host_t(g_t::sandbox_t& pool) {
    thread = std::thread([this, &pool] {
      // The hold lives on this thread's stack, so the host is taken and given back by the same
      // thread, the latter once go is set.
      g_t::test::held_host_t held(pool, false);
      host = held.host;
      ::SetEvent(taken.get());
      ::WaitForSingleObject(go.get(), INFINITE);
    });
  }
  ~busy_host_t() { release(); }
  // May be called twice, as the test calls it and the destructor does so again: setting the event
  // once more changes nothing, and a joined thread is no longer joinable.
  void release() {
    ::SetEvent(go.get());
    if (thread.joinable()) thread.join();
  }
  // Both events are manual-reset and stay set, so a wait that begins after the signal returns at
  // once. They are declared before the thread, which uses them as soon as it starts.
  g_t::handle_t taken{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  g_t::handle_t go{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  g_t::sandbox_t::process_t* host = nullptr;
  std::thread thread;
};

TEST_F(shell_change, notifications_that_arrive_while_a_host_is_busy_are_released_and_heard_later_in_order) {
  g_t::test::pool_run_t run("cn_busy", g_t::test::host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  std::wstring dir = folder(L"busy", {});
  g_t::test::view_recorder_t views;
  // This one is given the pool, unlike in the tests above, so a busy host can hold its events
  // back.
  change_notify_t notify(&pool);
  busy_host_t busy(pool);
  // host is written before this event is set, so it may be read only after the wait has succeeded.
  ASSERT_EQ(::WaitForSingleObject(busy.taken.get(), 30000), WAIT_OBJECT_0);
  ASSERT_NE(busy.host, nullptr);

  g_t::test::make_items(dir, {L"first.txt", L"second.txt"});
  notify_path(SHCNE_CREATE, dir + L"\\first.txt");
  // second.txt is still on the disk. Only the record and its place in the order matter here.
  notify_path(SHCNE_DELETE, dir + L"\\second.txt");
  ASSERT_TRUE(pump_until([&] { return notify.retrieved_count == 2; }));
  g_t::test::pump_for(300);
  EXPECT_EQ(notify.released_count, 2u);  // the shell has them back at once
  EXPECT_TRUE(views.calls.empty());

  // Returns after the thread has been joined, so the host has been given back before the pump
  // starts.
  busy.release();
  ASSERT_TRUE(pump_until([&] { return views.events.size() == 2; }));
  EXPECT_EQ(views.events[0].event, SHCNE_CREATE);
  EXPECT_EQ(std::wstring(views.events[0].path1), dir + L"\\first.txt");
  EXPECT_EQ(views.events[1].event, SHCNE_DELETE);
  EXPECT_EQ(std::wstring(views.events[1].path1), dir + L"\\second.txt");
  // The hold has ended: a host can be had again.
  g_t::test::held_host_t again(pool, false);
  EXPECT_NE(again.host, nullptr);
}

TEST_F(shell_change, a_notifications_list_is_made_relative_to_the_desktop) {
  g_t::co_idlist_ptr_t file(::SHSimpleIDListFromPath((base + L"x.txt").c_str()));
  ASSERT_NE(file.get(), nullptr);
  // At least two items are needed, or nothing would remain below the first one.
  ASSERT_FALSE(ILIsEmpty(ILNext(file.get())));
  // The file's first item standing for a desktop whose own list is one item long.
  g_t::co_idlist_ptr_t first(::ILClone(file.get()));
  while (!ILIsEmpty(ILNext(first.get()))) ILRemoveLastID(first.get());
  ITEMIDLIST empty = {};

  ITEMIDLIST* saved = fs->known_folder_idls[0];
  // The rows lend the tree lists owned by this test. The guard is declared after them and so runs
  // first, putting the real desktop list back before they are freed.
  struct restore_t {
    filesys_t* fs;
    ITEMIDLIST* saved;
    ~restore_t() { fs->known_folder_idls[0] = saved; }
  } restore{fs, saved};
  // If the file's list is [A, B, C] and the desktop's is [A], the result is [B, C]. The desktop
  // itself gives null. An empty list under a desktop that is not empty comes back as an empty
  // copy, not as null.
  struct row_t {
    const char* what;
    ITEMIDLIST* desktop;
    const ITEMIDLIST* list;
    const ITEMIDLIST* expected;  // null: no list
  } rows[] = {
      {"null", &empty, nullptr, nullptr},
      {"empty, desktop empty", &empty, &empty, nullptr},
      {"a file, desktop empty", &empty, file.get(), file.get()},
      {"the desktop's item", first.get(), first.get(), nullptr},
      {"below the desktop's item", first.get(), file.get(), ILNext(file.get())},
      {"empty, desktop not empty", first.get(), &empty, &empty},
  };
  for (const row_t& row : rows) {
    fs->known_folder_idls[0] = row.desktop;
    // The result belongs to the caller, and this holder frees it at the end of each round.
    g_t::idlist_ptr_t got(fs->normalize_notify_idl(row.list));
    if (!row.expected) {
      EXPECT_EQ(got.get(), nullptr) << row.what;
      continue;
    }
    ASSERT_NE(got.get(), nullptr) << row.what;
    EXPECT_NE(got.get(), row.list) << row.what;  // always a copy
    EXPECT_TRUE(ILIsEmpty(row.expected) ? ILIsEmpty(got.get()) : ::ILIsEqual(got.get(), row.expected)) << row.what;
  }
}

}  // namespace
