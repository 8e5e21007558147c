// Following the profile folder: synthetic shell change records for ".chd" files create, delete, rename
// and update profiles, reach the main window's hooks and the settings window's lists, and leave
// everything alone for other files and folders.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "ch_div/settings/config_params.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::config_params_t;
using g_t::profile_change_t;

// A list control's contents as the settings window would show them.
class fake_list_t : public g_t::name_list_t {
 public:
  // The lists only hold names. SetUp fills them by hand, so a test can make them differ from the
  // profiles held by c.
  std::vector<std::wstring> items;
  int selected = -1;
  int count() const override { return int(items.size()); }
  std::wstring text(int i) const override { return items[i]; }
  void insert(int i, const std::wstring& name) override { items.insert(items.begin() + i, name); }
  // A selection left past the end becomes -1, but one still in range keeps its index. With {alpha,
  // beta} and 1 selected, erasing entry 0 leaves one entry and no selection, so code that erases
  // and inserts again must restore the selection itself.
  void erase(int i) override {
    items.erase(items.begin() + i);
    if (selected >= count()) selected = -1;
  }
  int selection() const override { return selected; }
  void select(int i) override { selected = i; }
};

// Tests call notify with a made-up change record, then look at c's profiles, the two lists and
// what the hooks recorded. No real shell notification is involved, so files on disk must be put in
// place by save before the event that is to read them.
struct profile_folder : ::testing::Test {
  g_t::test::sandbox_t sandbox{"chfold"};
  // This has no trailing separator, so save and in_folder add one. The sandbox has to be declared
  // earlier, because this initialiser uses it.
  std::wstring folder = sandbox.user_dir() + L"ch_div";
  std::unique_ptr<config_params_t> c;

  fake_list_t list_box, combo_box;
  int menu_updates = 0, pauses = 0;
  std::vector<ch_div_params_t> engine_updates, editor_updates;
  std::vector<ch_div_params_t*> engine_pointers;
  int failures_left = 0;  // loads that fail before the real one runs

  // Both files must exist before config_params_t is constructed, since that is when the folder is
  // read. The hooks are attached afterwards, so loading at start adds nothing to the counters.
  void SetUp() override {
    sandbox.make_user_dir();
    save(L"alpha", 2);
    save(L"beta", 3);
    c = std::make_unique<config_params_t>(sandbox.user_dir());
    // The original loader is copied out before it is replaced; a wrapper that looked up
    // c->load_profile when called would call itself.
    auto real_load = c->load_profile;
    c->load_profile = [this, real_load](ch_div_params_t& p, const wchar_t* name) {
      if (failures_left > 0) {
        --failures_left;
        // No profile saved by these tests uses 4, so a 4 seen later means that a failed load
        // leaked into a listed profile.
        p.ways = 4;  // a half-read file leaves its traces
        return false;
      }
      return real_load(p, name);
    };
    // Counting in place of waiting keeps the retry tests quick and makes the number of retries
    // checkable.
    c->retry_pause = [this] { ++pauses; };
    c->hooks.update_output_menu = [this] { ++menu_updates; };
    c->hooks.update_ch_div_params = [this](ch_div_params_t* p) {
      // The pointer shows which object was handed over, while the copy below keeps its values as
      // they were at the time of the call.
      engine_pointers.push_back(p);
      engine_updates.push_back(*p);
    };
    c->hooks.profile_name_lists = [this] { return std::vector<g_t::name_list_t*>{&list_box, &combo_box}; };
    c->hooks.update_profile_editors = [this](const ch_div_params_t& p) { editor_updates.push_back(p); };
    for (auto* l : {&list_box, &combo_box}) l->items = {L"alpha", L"beta"};
  }

  // A failed ASSERT here leaves only this helper: the failure is recorded, but the calling test
  // goes on.
  void save(const std::wstring& name, uint32_t ways) {
    ch_div_params_t p;
    p.name = name;
    p.ways = ways;
    ASSERT_TRUE(p.save(folder + L"\\"));
  }

  // wcsncpy pads a short path with zeros, so the default new_path arrives as an empty string, as
  // for events that have one path.
  void notify(long event, const std::wstring& path, const std::wstring& new_path = L"") {
    profile_change_t change;
    change.event = event;
    wcsncpy(change.item_path, path.c_str(), 511);
    wcsncpy(change.new_item_path, new_path.c_str(), 511);
    c->on_profile_folder_change(change);
  }
  std::wstring in_folder(const std::wstring& file) const { return folder + L"\\" + file; }

  std::vector<std::wstring> names() const {
    std::vector<std::wstring> n;
    for (auto& p : c->profiles) n.push_back(p->name);
    return n;
  }
  // For checks where the order in which the folder was read does not matter.
  std::vector<std::wstring> sorted_names() const {
    auto n = names();
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST_F(profile_folder, profiles_of_the_folder_are_loaded_at_start) {
  EXPECT_EQ(sorted_names(), (std::vector<std::wstring>{L"alpha", L"beta"}));
  // This lookup ignores case, unlike find_profile_index on the next line.
  EXPECT_EQ(c->get_ch_div_params(L"ALPHA")->ways, 2u);
  EXPECT_EQ(c->find_profile_index(L"ALPHA"), -1);  // exact match only
}

TEST_F(profile_folder, a_created_profile_whose_first_two_loads_fail_loads_on_the_third) {
  save(L"gamma", 1);
  // Attempts one and two use up the failures, each followed by a pause, and the third reaches the
  // real loader. The result must have ways 1, not the 4 left by the failed attempts.
  failures_left = 2;
  notify(SHCNE_CREATE, in_folder(L"gamma.chd"));
  ASSERT_EQ(names().back(), L"gamma");
  EXPECT_EQ(c->profiles.back()->ways, 1u);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(menu_updates, 1);
  EXPECT_EQ(list_box.items, (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
  EXPECT_EQ(combo_box.items, list_box.items);
}

TEST_F(profile_folder, a_created_profile_that_never_loads_stays_out_without_a_menu_update) {
  failures_left = 100;
  save(L"gamma", 1);
  notify(SHCNE_CREATE, in_folder(L"gamma.chd"));
  EXPECT_EQ(sorted_names(), (std::vector<std::wstring>{L"alpha", L"beta"}));
  // The pauses lie between attempts, so five attempts make four pauses and none follows the last.
  EXPECT_EQ(pauses, 4);  // five attempts
  EXPECT_EQ(menu_updates, 0);
  EXPECT_EQ(list_box.items.size(), 2u);
}

TEST_F(profile_folder, creating_a_listed_profile_again_only_completes_the_lists_and_the_menu) {
  // One list lacks alpha and the other has it: the missing name is appended, and the present one
  // must not be doubled.
  combo_box.items = {L"beta"};
  notify(SHCNE_CREATE, in_folder(L"alpha.chd"));
  EXPECT_EQ(c->profiles.size(), 2u);
  EXPECT_EQ(combo_box.items, (std::vector<std::wstring>{L"beta", L"alpha"}));
  EXPECT_EQ(list_box.items, (std::vector<std::wstring>{L"alpha", L"beta"}));
  EXPECT_EQ(menu_updates, 1);
}

TEST_F(profile_folder, a_deleted_profile_leaves_the_list_and_every_entry_of_its_name) {
  // The extra entry differs in case only, so removal from a list has to ignore case and go on
  // after the first match.
  list_box.items = {L"alpha", L"beta", L"ALPHA"};
  notify(SHCNE_DELETE, in_folder(L"alpha.chd"));
  EXPECT_EQ(names(), std::vector<std::wstring>{L"beta"});
  EXPECT_EQ(list_box.items, std::vector<std::wstring>{L"beta"});
  EXPECT_EQ(combo_box.items, std::vector<std::wstring>{L"beta"});
  EXPECT_EQ(menu_updates, 1);
}

TEST_F(profile_folder, a_renamed_profile_keeps_its_place_and_its_per_profile_values_stay_under_the_old_name) {
  c->set_volume(L"alpha", -500);
  list_box.selected = 1;
  notify(SHCNE_RENAMEITEM, in_folder(L"alpha.chd"), in_folder(L"delta.chd"));
  EXPECT_EQ(c->find_profile_index(L"alpha"), -1);
  ASSERT_GE(c->find_profile_index(L"delta"), 0);
  // No delta.chd is written to disk, so the 2 has to come from the profile already in memory, not
  // from a file of the new name.
  EXPECT_EQ(c->get_ch_div_params(L"delta")->ways, 2u);
  EXPECT_EQ(c->get_volume(L"alpha"), -500);
  EXPECT_EQ(c->get_volume(L"delta"), 0);
  EXPECT_EQ(list_box.items, (std::vector<std::wstring>{L"delta", L"beta"}));
  // The fake drops the selection to -1 if alpha is erased first, so this holds only when beta's
  // selection is kept or put back.
  EXPECT_EQ(list_box.selected, 1);
  EXPECT_EQ(combo_box.items, list_box.items);
  EXPECT_EQ(menu_updates, 1);
}

TEST_F(profile_folder, a_profile_file_renamed_out_of_the_folder_or_to_another_kind_leaves_the_list) {
  // The first rename changes the extension, the second moves the file to the parent folder. Each
  // counts as a removal with its own menu update.
  notify(SHCNE_RENAMEITEM, in_folder(L"alpha.chd"), in_folder(L"alpha.bak"));
  notify(SHCNE_RENAMEITEM, in_folder(L"beta.chd"), sandbox.user_dir() + L"beta.chd");
  EXPECT_TRUE(c->profiles.empty());
  EXPECT_TRUE(list_box.items.empty());
  EXPECT_EQ(menu_updates, 2);
}

TEST_F(profile_folder, a_changed_file_reaches_the_editors_and_the_engine_without_a_menu_update) {
  struct case_t {
    const char* label;
    std::vector<std::pair<long, std::pair<std::wstring, std::wstring>>> events;
  } cases[] = {
      {"update", {{SHCNE_UPDATEITEM, {L"beta.chd", L""}}}},
      // How a save reaches the folder: a temporary file renamed over the profile's file.
      {"save", {{SHCNE_CREATE, {L"beta.chd.tmp", L""}},
                {SHCNE_UPDATEITEM, {L"beta.chd.tmp", L""}},
                {SHCNE_RENAMEITEM, {L"beta.chd.tmp", L"beta.chd"}}}},
  };
  for (auto& k : cases) {
    // The framework has already run SetUp once; running it again saves beta with 3 ways, reloads
    // the profiles and refills the lists. It does not reset the recorders, hence the clearing
    // below.
    SetUp();
    engine_updates.clear();
    editor_updates.clear();
    engine_pointers.clear();
    menu_updates = 0;
    // The profile in memory still has 3 ways, so a 1 at the engine proves that the file was read
    // again.
    save(L"beta", 1);
    for (auto& [event, paths] : k.events)
      notify(event, in_folder(paths.first), paths.second.empty() ? L"" : in_folder(paths.second));
    // In the save case the two events for the temporary file must be ignored, leaving the rename
    // as the single update.
    ASSERT_EQ(engine_updates.size(), 1u) << k.label;
    // The engine must get the listed object itself, not a temporary used for loading.
    EXPECT_EQ(engine_pointers[0], c->get_ch_div_params(L"beta")) << k.label;
    EXPECT_EQ(engine_updates[0].ways, 1u) << k.label;
    ASSERT_EQ(editor_updates.size(), 1u) << k.label;
    EXPECT_EQ(editor_updates[0].name, L"beta") << k.label;
    EXPECT_EQ(c->profiles.size(), 2u) << k.label;
    EXPECT_EQ(menu_updates, 0) << k.label;
  }
}

TEST_F(profile_folder, a_changed_file_that_never_reads_hands_on_the_profile_as_it_was) {
  failures_left = 100;
  notify(SHCNE_UPDATEITEM, in_folder(L"beta.chd"));
  // One more pause than a failed creation makes. The hooks still run once, with the old 3 ways
  // rather than the half-read 4.
  EXPECT_EQ(pauses, 5);
  ASSERT_EQ(engine_updates.size(), 1u);
  EXPECT_EQ(engine_updates[0].ways, 3u);
  EXPECT_EQ(c->get_ch_div_params(L"beta")->ways, 3u);
}

TEST_F(profile_folder, a_save_of_an_unlisted_profile_creates_it_even_when_its_old_file_was_deleted_first) {
  save(L"gamma", 1);
  notify(SHCNE_DELETE, in_folder(L"alpha.chd"));
  notify(SHCNE_RENAMEITEM, in_folder(L"alpha.chd.tmp"), in_folder(L"alpha.chd"));
  notify(SHCNE_RENAMEITEM, in_folder(L"gamma.chd.tmp"), in_folder(L"gamma.chd"));
  EXPECT_EQ(sorted_names(), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
  // Deleting alpha leaves {beta}; its return appends it, then gamma follows. These are one removal
  // and two creations, so the menu is updated three times and the engine hook stays silent.
  EXPECT_EQ(list_box.items, (std::vector<std::wstring>{L"beta", L"alpha", L"gamma"}));
  EXPECT_EQ(menu_updates, 3);
  EXPECT_TRUE(engine_updates.empty());
}

TEST_F(profile_folder, changes_of_other_files_subfolders_and_other_folders_change_nothing) {
  const std::wstring other = sandbox.user_dir() + L"other";
  const std::wstring sub = folder + L"\\sub";
  // The file really exists in the folder but is not announced, so an event wrongly taken for its
  // creation would load it and show up in the names.
  save(L"gamma", 1);
  ::CreateDirectoryW(sub.c_str(), nullptr);
  ch_div_params_t p;
  p.name = L"alpha";
  ASSERT_TRUE(p.save(sub + L"\\"));
  // The rows include a folder whose name merely begins with the watched one's, which a plain
  // prefix comparison would accept, and event kinds that must be ignored even when the path looks
  // like a profile.
  struct case_t {
    long event;
    std::wstring path, new_path;
  } cases[] = {
      {SHCNE_DELETE, sub + L"\\alpha.chd", L""},
      {SHCNE_DELETE, other + L"\\alpha.chd", L""},
      {SHCNE_DELETE, folder + L"2\\alpha.chd", L""},
      {SHCNE_DELETE, in_folder(L"alpha.chd.tmp"), L""},
      {SHCNE_DELETE, in_folder(L"alpha.txt"), L""},
      {SHCNE_DELETE, folder, L""},
      {SHCNE_CREATE, sub + L"\\gamma.chd", L""},
      {SHCNE_CREATE, in_folder(L"gamma.chd.tmp"), L""},
      {SHCNE_UPDATEITEM, sub + L"\\beta.chd", L""},
      {SHCNE_RENAMEITEM, sub + L"\\alpha.chd", sub + L"\\omega.chd"},
      {SHCNE_RENAMEITEM, in_folder(L"a.tmp"), in_folder(L"b.tmp")},
      {SHCNE_MKDIR, in_folder(L"alpha.chd"), L""},
      {SHCNE_UPDATEDIR, folder, L""},
  };
  for (auto& k : cases) {
    notify(k.event, k.path, k.new_path);
    EXPECT_EQ(sorted_names(), (std::vector<std::wstring>{L"alpha", L"beta"})) << k.path;
  }
  EXPECT_EQ(menu_updates, 0);
  EXPECT_TRUE(engine_updates.empty());
  EXPECT_EQ(list_box.items, (std::vector<std::wstring>{L"alpha", L"beta"}));
}

TEST_F(profile_folder, without_windows_the_hooks_are_left_unset_and_changes_still_follow_the_folder) {
  // Emptying the hooks leaves the wrapped loader in place, so the four events still change the
  // profiles: gamma is added, becomes delta, and alpha goes.
  c->hooks = {};
  save(L"gamma", 1);
  notify(SHCNE_CREATE, in_folder(L"gamma.chd"));
  notify(SHCNE_UPDATEITEM, in_folder(L"gamma.chd"));
  notify(SHCNE_RENAMEITEM, in_folder(L"gamma.chd"), in_folder(L"delta.chd"));
  notify(SHCNE_DELETE, in_folder(L"alpha.chd"));
  EXPECT_EQ(sorted_names(), (std::vector<std::wstring>{L"beta", L"delta"}));
}

}  // namespace
