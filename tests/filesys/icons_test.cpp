// Icons of items: the fast index by kind and extension with its cache, and the item's own icon as
// an index of the system image list or a handle of its own.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <set>
#include <string>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/support/playlist_nodes.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::filesys_t;
using g_t::path_t;
using g_t::pl_item_t;

// Checks which icon filesys_t picks for an item, by the fast lookup and by the full load. The
// fixture uses the instance from filesys_t::inst(), whose icon cache and archive extensions
// outlast a test, so tests compare the cache before and after and put the extensions back. Paths
// come in two ways: named fills a path_t by hand and needs no file, while made converts a real
// sandbox file, as binding to its shell parent requires.
class icons : public ::testing::Test {
 protected:
  void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  std::set<std::wstring> cached() {
    g_t::lock_t l(fs->cs);
    std::set<std::wstring> keys;
    for (auto& entry : fs->icon_idx_cache) keys.insert(entry.first);
    return keys;
  }
  static path_t named(const wchar_t* name, uint32_t attributes = 0) {
    path_t p;
    p.path.assign((std::wstring(L"C:\\somewhere\\") + name).c_str());
    p.disp_name.assign(name);
    p.attributes = attributes;
    return p;
  }
  // A file of the sandbox as the shell's parent folder and its item.
  path_t made(const std::wstring& text) {
    path_t p;
    EXPECT_TRUE(fs->make_path(p, text.c_str()));
    return p;
  }

  filesys_t* fs = filesys_t::inst();
  g_t::test::sandbox_t box{"icons"};
  std::wstring dir = g_t::without_long_prefix(box.dir());
};

TEST_F(icons, the_fast_index_is_cached_once_per_extension_as_written) {
  ASSERT_GE(fs->folder_icon_idx, 0);
  std::set<std::wstring> before = cached();
  // The keys must be absent at the start, or the difference taken below would miss them.
  ASSERT_EQ(before.count(L".txt") + before.count(L".TXT") + before.count(L""), 0u);
  path_t lower = named(L"a.txt"), other = named(L"b.txt"), upper = named(L"C.TXT"), bare = named(L"README");
  int a = fs->load_icon_idx_fast(&lower);
  EXPECT_EQ(fs->load_icon_idx_fast(&other), a);
  fs->load_icon_idx_fast(&upper);
  fs->load_icon_idx_fast(&bare);
  std::set<std::wstring> after = cached();
  std::set<std::wstring> added;
  // Four lookups add three keys: a.txt and b.txt share ".txt", "C.TXT" gets its own since case
  // counts, and README is stored under the empty extension.
  for (const std::wstring& key : after)
    if (!before.count(key)) added.insert(key);
  EXPECT_EQ(added, (std::set<std::wstring>{L".txt", L".TXT", L""}));
  EXPECT_GE(a, 0);
}

TEST_F(icons, the_fast_index_of_each_kind_of_item) {
  fs->susie_archive_exts.set({L".zip"});
  path_t folder = named(L"folder", SFGAO_FOLDER);
  path_t archive = named(L"pack.zip", SFGAO_FOLDER);
  // One past the path's end: "C:\somewhere\pack.zip" has 21 characters, so this is 22. The item is
  // then the archive itself. The folder below gets 12, the position of the backslash before
  // "inner", which puts it inside a container.
  archive.container_len = static_cast<uint32_t>(archive.path.size() + 1);
  path_t inside = named(L"inner", SFGAO_FOLDER);
  inside.container_len = static_cast<uint32_t>(wcslen(L"C:\\somewhere\\") - 1);  // below an archive
  path_t link = named(L"to.lnk", SFGAO_LINK);
  path_t root;
  ASSERT_TRUE(fs->make_path(root, L"<Everything>"));
  path_t saved;
  ASSERT_TRUE(fs->make_path(saved, L"<Everything>\\q"));
  path_t zip_file = named(L"other.zip");
  // An ordinary file with the same extension supplies the expected index, so the archive row
  // proves that the extension decides there and not the folder attribute.
  int zip_index = fs->load_icon_idx_fast(&zip_file);
  struct {
    const char* label;
    path_t* path;
    int index;
  } cases[] = {
      {"folder", &folder, fs->folder_icon_idx},
      {"archive listed as a folder", &archive, zip_index},
      {"folder inside an archive", &inside, fs->folder_icon_idx},
      {"link", &link, 0},
      {"everything root", &root, 0},
      {"saved search", &saved, 0},
  };
  for (auto& c : cases) EXPECT_EQ(fs->load_icon_idx_fast(c.path), c.index) << c.label;
  // Undoes the setting made at the start, since fs is not rebuilt for the next test.
  fs->susie_archive_exts.set({});
}

TEST_F(icons, an_items_own_icon_is_an_index_in_range_or_a_handle) {
  g_t::test::write_file_bytes(dir + L"song.mp3", "x");
  ::CreateDirectoryW((dir + L"album").c_str(), nullptr);
  path_t file = made(dir + L"song.mp3");
  path_t folder = made(dir + L"album");
  int count = 0;
  filesys_t::get_img_list(32)->GetImageCount(&count);
  ASSERT_GT(count, 0);

  for (path_t* p : {&file, &folder}) {
    SCOPED_TRACE(p == &file ? "file" : "folder");
    const ITEMIDLIST* child = nullptr;
    g_t::com_ptr_t<IShellFolder> parent = fs->bind_parent_sf_real(p, &child);
    ASSERT_TRUE(parent);
    HICON icon = nullptr;
    // Starts at -2, which is neither an index nor the -1 that goes with a handle, so an output
    // left unwritten fails the check.
    int index = -2;
    fs->load_icon(parent.get(), p, 32, &icon, &index);
    EXPECT_TRUE((index >= 0 && index < count && !icon) || (index == -1 && icon));
    if (icon) ::DestroyIcon(icon);
    // By name alone: an index; a folder never gets the plain file icon 0.
    fs->load_icon(nullptr, p, 32, &icon, &index);
    // After a handle result above, icon still holds the destroyed handle, so this also requires
    // load_icon to reset it to null.
    EXPECT_FALSE(icon);
    EXPECT_GE(index, 0);
    if (p == &folder) {
      EXPECT_NE(index, 0);
    }
  }

  // Playlist folders and search roots get new copies of their own icons on every call.
  pl_item_t* root = g_t::test::new_pl_root();
  auto* sub = new pl_item_t();
  sub->name.assign(L"mix");
  sub->unique_name.assign(L"mix");
  root->add_child(sub);
  auto* entry = new pl_item_t();
  entry->is_path_assign = 1;
  entry->path = file;
  entry->name = file.disp_name;
  entry->unique_name = file.disp_name;
  root->add_child(entry);
  path_t sub_path, entry_path, saved;
  ASSERT_TRUE(fs->make_path_from_pl_item(sub_path, sub));
  ASSERT_TRUE(fs->make_path_from_pl_item(entry_path, entry));
  ASSERT_TRUE(fs->make_path(saved, L"<Everything>\\q"));
  for (path_t* p : {&sub_path, &saved}) {
    HICON first = nullptr, second = nullptr;
    int index = -2;
    fs->load_icon(nullptr, p, 32, &first, &index);
    // The index output is optional: null is passed here.
    fs->load_icon(nullptr, p, 32, &second, nullptr);
    // The handles must differ because the caller owns and destroys each one; a shared handle would
    // be destroyed twice.
    EXPECT_TRUE(first && second && first != second);
    EXPECT_EQ(index, -1);
    ::DestroyIcon(first);
    ::DestroyIcon(second);
  }
  // A playlist entry has its target's icon.
  int by_entry = -2, by_file = -3;
  HICON entry_icon = nullptr, file_icon = nullptr;
  fs->load_icon(nullptr, &entry_path, 32, &entry_icon, &by_entry);
  fs->load_icon(nullptr, &file, 32, &file_icon, &by_file);
  EXPECT_EQ(by_entry, by_file);
  // Only the presence of a handle is compared, as two calls may return separate copies of the same
  // icon.
  EXPECT_EQ(!entry_icon, !file_icon);
  if (entry_icon) ::DestroyIcon(entry_icon);
  if (file_icon) ::DestroyIcon(file_icon);
  // Empties the paths made from nodes before the tree goes, so that neither still refers to a node
  // when the root is released.
  sub_path = path_t();
  entry_path = path_t();
  root->release();
}

}  // namespace
