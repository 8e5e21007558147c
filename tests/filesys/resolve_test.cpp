// Resolving texts into item paths and back: the display-name walk, search results, playlist texts,
// the fast resolver with archives, shortcuts, real and unique paths, playlist lookups and the
// attributes of playlist nodes, on the process's file system and a sandbox folder of files.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/section_holder.h"

namespace {

using g_t::filesys_t;
using g_t::path_t;
using g_t::pl_item_t;

// The shell's own parser gives the reference item, independent of the resolver under test. If
// parsing fails, the list stays null and the returned pointer is empty. The pointer owns the list.
g_t::co_idlist_ptr_t parsed(const std::wstring& fs_path) {
  ITEMIDLIST* list = nullptr;
  ::SHParseDisplayName(fs_path.c_str(), nullptr, &list, 0, nullptr);
  return g_t::co_idlist_ptr_t(list);
}

// Compares item id lists rather than texts, because one item can be reached by several texts. A
// missing list on either side counts as different, so two failures can't pass as a match.
bool same_item(const path_t& p, const std::wstring& fs_path) {
  g_t::co_idlist_ptr_t list = parsed(fs_path);
  return list && p.idl.ptr && ::ILIsEqual(p.idl.get(), list.get());
}

// A shortcut file made through the shell's own link object.
void make_link(const std::wstring& file, const std::wstring& target, const wchar_t* description) {
  // COM has to be initialised on the thread before this. The ASSERTs return from this helper only,
  // so the calling test goes on.
  g_t::com_ptr_t<IShellLinkW> link;
  ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())));
  // With an empty target no path is set, and the link then has just its description, as a shortcut
  // to a search does.
  if (!target.empty()) link->SetPath(target.c_str());
  if (description) link->SetDescription(description);
  g_t::com_ptr_t<IPersistFile> persist;
  ASSERT_TRUE(SUCCEEDED(link.query(persist)));
  ASSERT_TRUE(SUCCEEDED(persist->Save(file.c_str(), TRUE)));
}

// Tests run on the process's file system, so the archive settings and the playlist tree set here
// are undone in TearDown. dir ends with a separator, and file names are added to it directly.
class resolution : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The parent comes before the child, since CreateDirectoryW makes only one level at a time.
    for (const wchar_t* d : {L"dir", L"dir\\sub"}) ::CreateDirectoryW((dir + d).c_str(), nullptr);
    for (const wchar_t* f : {L"file.txt", L"a.zip", L"dir\\inner.txt", L"dir\\sub\\deep.txt"})
      g_t::test::write_file_bytes(dir + f, "x");
    make_link(dir + L"to_file.lnk", dir + L"file.txt", nullptr);
    make_link(dir + L"to_dir.lnk", dir + L"dir", nullptr);
    make_link(dir + L"search.lnk", L"", L"<Everything>\\q");
    // gone.txt is not among the files made above, so this link leads nowhere.
    make_link(dir + L"broken.lnk", dir + L"gone.txt", nullptr);
    // a.zip holds a single byte and is no real archive; the tests rely on its extension alone
    // making it one.
    fs->susie_archive_exts.set({L".zip"});
    // An empty text leaves no archive extension ignored, so .zip counts until a test says
    // otherwise.
    fs->update_susie_archive_ignore_exts(L"");
  }
  void TearDown() override {
    fs->susie_archive_exts.set({});
    fs->update_susie_archive_ignore_exts();
    set_tree(nullptr);
  }
  path_t make(const std::wstring& text) {
    path_t p;
    EXPECT_TRUE(fs->make_path(p, text.c_str())) << text;
    return p;
  }
  path_t make_fast(const std::wstring& text) {
    path_t p;
    EXPECT_TRUE(fs->make_path_fast(p, text.c_str())) << text;
    return p;
  }
  // Puts a new playlist tree (or none) in place of the file system's.
  void set_tree(pl_item_t* root) {
    // The old tree is released and the new one put in under the lock. The file system takes over
    // the caller's reference to the root.
    g_t::lock_t l(fs->cs);
    if (fs->pl_root) fs->pl_root->release();
    fs->pl_root = root;
  }
  pl_item_t* new_root() { return g_t::test::install_pl_root(); }
  // The text is resolved before the node is linked in and without the lock held. The tree takes
  // over the new node's reference, so callers must not release what they get back.
  pl_item_t* add_assigned(pl_item_t* parent, const std::wstring& text) {
    auto* node = new pl_item_t();
    node->is_path_assign = 1;
    node->path = make(text);
    node->name = node->path.disp_name;
    // Name and unique name are both the item's display name, which is what playlist texts in the
    // tests have to use.
    node->unique_name = node->path.disp_name;
    parent->add_child(node);
    return node;
  }

  g_t::test::sandbox_t box{"resolve"};
  std::wstring dir = g_t::without_long_prefix(box.dir());
  filesys_t* fs = filesys_t::inst();
};

TEST_F(resolution, texts_of_every_form_make_their_items) {
  pl_item_t* root = new_root();
  pl_item_t* b = g_t::test::add_folder(g_t::test::add_folder(root, L"a"), L"b");
  wchar_t desktop_name[MAX_PATH] = {};
  {
    SHFILEINFOW info = {};
    // A zeroed item id list stands for the desktop. Its name depends on the language of Windows,
    // so the shell is asked for it.
    ITEMIDLIST desktop = {};
    ::SHGetFileInfoW(reinterpret_cast<const wchar_t*>(&desktop), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME);
    wcscpy(desktop_name, info.szDisplayName);
  }
  ASSERT_NE(desktop_name[0], 0);
  std::wstring file = dir + L"file.txt";
  // A row with made set to false needs only its text, as the loop skips the other checks. For the
  // archive result, container_len is the length of the entire bracketed text plus one, not that of
  // the real path inside the brackets.
  struct {
    std::wstring text;
    bool made;
    int kind;
    std::wstring path;       // expected path text
    std::wstring disp_name;
    std::wstring item;       // the file-system item its list must equal; empty: no list
    pl_item_t* node;
    uint32_t container_len = 0;
  } cases[] = {
      {L"", true, 0, L"", desktop_name, L"", nullptr},
      {L"<Everything>\\q\\<" + file + L">", true, 3, L"<Everything>\\q\\<" + file + L">", L"file.txt", file, nullptr},
      {L"<Playlist>\\a\\b", true, 0, L"<Playlist>\\a\\b", L"b", L"", b},
      {L"<PLAYLIST>\\A\\B", true, 0, L"<Playlist>\\a\\b", L"b", L"", b},
      {L"<Playlist>\\a\\missing", false},
      {L"\\\\server\\share\\x", false},  // no servers to walk into: fails at once
      {L"Q:\\nothing", false},  // no such drive: not the desktop
      {L"Q:", false},
      {L"<Everything>\\q\\<" + dir + L"gone.txt>", false},
      // A result that is an archive: its container moves with the longer text of the result. (Members
      // below it need a plug-in that lists the archive: the archive tests show them.)
      {L"<Everything>\\q\\<" + dir + L"a.zip>", true, 3, L"<Everything>\\q\\<" + dir + L"a.zip>",
       L"a.zip", dir + L"a.zip", nullptr, static_cast<uint32_t>((L"<Everything>\\q\\<" + dir + L"a.zip>").size() + 1)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << std::string(c.text.begin(), c.text.end()) << "'");
    // The path lives for one round of the loop, so a reference it took to a playlist node ends
    // with it.
    path_t p;
    ASSERT_EQ(fs->make_path(p, c.text.c_str()), c.made);
    if (!c.made) continue;
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(std::wstring(p.path.c_str()), c.path);
    EXPECT_EQ(std::wstring(p.disp_name.c_str()), c.disp_name);
    // The desktop and the playlist folders have no item id list, so it has to be null and not
    // merely different.
    if (c.item.empty())
      EXPECT_EQ(p.idl.ptr, nullptr);
    else
      EXPECT_TRUE(same_item(p, c.item));
    EXPECT_EQ(p.pl_item, c.node);
    // The flag and the pointer must agree: both are set for playlist nodes and neither for the
    // rest.
    EXPECT_EQ(p.is_pl_item, c.node != nullptr);
    EXPECT_EQ(p.container_len, c.container_len);
  }
  EXPECT_EQ(b->ref_count.load(), 1u);  // the lookups' references are gone with their paths
}

TEST_F(resolution, a_typed_path_and_its_display_name_path_give_the_same_item) {
  // The displayed form contains the drive's label and localised names, so it is asked from the
  // shell and not written out.
  std::wstring shown = g_t::test::shell_display_path(L"C:\\windows\\system32");
  // The second text differs in case, has a doubled backslash and ends with one; all of that has to
  // vanish in the result.
  for (const wchar_t* typed : {L"C:\\windows\\system32", L"c:\\WINDOWS\\\\system32\\"}) {
    path_t a = make(typed), b = make(shown);
    EXPECT_EQ(std::wstring(a.path.c_str()), shown) << typed;
    ASSERT_NE(a.idl.ptr, nullptr);
    ASSERT_NE(b.idl.ptr, nullptr);
    EXPECT_TRUE(::ILIsEqual(a.idl.get(), b.idl.get())) << typed;
    // Comparing with the shell's own list as well catches the case where both texts resolve to the
    // same wrong item.
    EXPECT_TRUE(same_item(a, L"C:\\windows\\system32")) << typed;
    EXPECT_TRUE(a.is_folder());
  }
}

TEST_F(resolution, user_texts_become_display_name_paths) {
  std::wstring computer_drive = g_t::test::shell_display_path(L"C:\\");
  // The displayed name of the network folder, which replaces the two leading backslashes of a
  // server path.
  std::wstring network = fs->known_folder_name[3];
  struct {
    const wchar_t* text;
    std::wstring formatted;
  } cases[] = {
      {L"c:\\windows\\\\system32\\", computer_drive + L"\\windows\\system32"},
      {L"C:", computer_drive},
      {L"\\\\srv\\share\\x", network + L"\\srv\\share\\x"},
      {L" \t\\\\srv", network + L"\\srv"},
      {L"Q:\\nothing", L""},  // no such drive
      {L"<Everything>\\q", L"<Everything>\\q"},
      {L"a\\\\b\\", L"a\\b"},
  };
  for (auto& c : cases) EXPECT_EQ(fs->format_path(c.text), c.formatted) << c.text;
}

TEST_F(resolution, a_text_longer_than_512_characters_resolves_whole_or_not_at_all) {
  // 36 + 2 bracketed real paths make a prefix of exactly 511 characters that names system32 itself.
  std::wstring prefix;
  // 36 parts of 12 characters are 432, two of 21 are 42, and 37 separators bring the sum to 511.
  // Each bracketed part names a full path, so the last one decides the item.
  for (int i = 0; i < 38; ++i) prefix += std::wstring(i ? L"\\" : L"") + (i < 36 ? L"<C:\\windows>" : L"<C:\\windows\\system32>");
  ASSERT_EQ(prefix.size(), 511u);
  path_t whole;
  ASSERT_TRUE(fs->make_path(whole, (prefix + L"\\drivers").c_str()));
  EXPECT_TRUE(same_item(whole, L"C:\\windows\\system32\\drivers"));
  // 511 characters and the 8 of "\drivers": the stored text is complete too.
  EXPECT_EQ(whole.path.size(), 519u);
  path_t cut;
  // If the text were cut near 512 characters, the bad last name would be lost and the rest would
  // resolve to system32. It has to fail instead.
  EXPECT_FALSE(fs->make_path(cut, (prefix + L"\\no_such_name").c_str()));
}

TEST_F(resolution, file_system_texts_resolve_fast_and_stop_at_listed_archives) {
  std::wstring archive = dir + L"a.zip";
  // One more than the archive's text, so that the length also covers the separator before a
  // member's name.
  const uint32_t archive_len = static_cast<uint32_t>(archive.size() + 1);
  // For a path inside the archive the item is the archive itself, and the names below it are taken
  // from the text unchecked: x\y resolves although the file holds one byte. With .zip ignored, the
  // archive is an ordinary file and nothing can lie below it.
  struct {
    std::wstring text;
    const wchar_t* ignore;  // the setting of ignored archive extensions
    bool made;
    uint32_t container_len;
    std::wstring item;      // the file-system item its list must equal
    const wchar_t* disp_name;
    uint32_t attributes_set;  // bits that must be set
  } cases[] = {
      {archive + L"\\x\\y", L"", true, archive_len, archive, L"y", 0},
      {archive + L"\\x\\y", L".zip", false},
      {archive, L"", true, archive_len, archive, L"a.zip", SFGAO_FOLDER | g_t::ATTR_PARTIAL},
      {dir + L"file.txt", L"", true, 0, dir + L"file.txt", L"file.txt", g_t::ATTR_PARTIAL},
      {dir + L"dir\\", L"", true, 0, dir + L"dir", L"dir", SFGAO_FOLDER | g_t::ATTR_PARTIAL},
      {dir + L"to_file.lnk", L"", true, 0, dir + L"to_file.lnk", L"to_file.lnk",
       SFGAO_LINK | g_t::ATTR_LINK_PENDING | g_t::ATTR_PARTIAL},
      {dir + L"to_dir.lnk\\inner.txt", L"", false},  // a shortcut inside a path is not followed
      {dir + L"missing.txt", L"", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << std::string(c.text.begin(), c.text.end()) << "' ignoring '"
                                    << std::string(c.ignore, c.ignore + wcslen(c.ignore)) << "'");
    // Set again for each row, since the setting stays in the file system from one row to the next.
    fs->update_susie_archive_ignore_exts(c.ignore);
    path_t p;
    ASSERT_EQ(fs->make_path_fast(p, c.text.c_str()), c.made);
    if (!c.made) continue;
    EXPECT_EQ(p.container_len, c.container_len);
    EXPECT_TRUE(same_item(p, c.item));
    EXPECT_STREQ(p.disp_name.c_str(), c.disp_name);
    // Only the listed bits are compared; others may be set as well, and a row with 0 checks
    // nothing.
    EXPECT_EQ(p.attributes & c.attributes_set, c.attributes_set);
  }
}

TEST_F(resolution, shortcuts_lead_to_their_targets_or_to_the_search_in_their_description) {
  path_t to_file = make_fast(dir + L"to_file.lnk"), search = make_fast(dir + L"search.lnk");
  path_t target;
  ASSERT_TRUE(fs->expand_link(&target, &to_file));
  // The target takes the item and the name of the file, not those of the shortcut.
  EXPECT_TRUE(same_item(target, dir + L"file.txt"));
  EXPECT_STREQ(target.disp_name.c_str(), L"file.txt");
  EXPECT_EQ(fs->get_filename_link(&to_file), L"file.txt");

  ASSERT_TRUE(fs->expand_link(&target, &search));
  // A search as a whole has kind 2, unlike a single result of it, which has kind 3.
  EXPECT_EQ(target.kind, 2);
  EXPECT_STREQ(target.path.c_str(), L"<Everything>\\q");
  // For a search the name is the last part of its text, not the name of the shortcut file.
  EXPECT_EQ(fs->get_filename_link(&search), L"q");

  // A pending link learns whether it leads to a folder.
  path_t to_dir = make_fast(dir + L"to_dir.lnk");
  // Asking settles the open question and stores the answer in the path, so the pending bit is gone
  // on the next line. The order of these two checks matters.
  EXPECT_TRUE(to_dir.is_folder());
  EXPECT_EQ(to_dir.attributes & g_t::ATTR_LINK_PENDING, 0u);
  EXPECT_FALSE(to_file.is_folder());

  // The walk goes through a shortcut to a folder; as the last name the shortcut keeps its own list.
  path_t inner = make(dir + L"to_dir.lnk\\inner.txt");
  EXPECT_TRUE(same_item(inner, dir + L"dir\\inner.txt"));
  // The text keeps the way that was typed, through the shortcut, while the item is the real file
  // in the target folder.
  EXPECT_EQ(std::wstring(inner.path.c_str()), g_t::test::shell_display_path(dir + L"to_dir.lnk") + L"\\inner.txt");
  path_t link_itself = make(dir + L"to_dir.lnk");
  EXPECT_TRUE(same_item(link_itself, dir + L"to_dir.lnk"));
  // The link keeps its own list but takes the folder bit from its target, so it can be shown as a
  // folder.
  EXPECT_EQ(link_itself.attributes & (SFGAO_LINK | SFGAO_FOLDER), SFGAO_LINK | SFGAO_FOLDER);
  // A link's attributes take in its target's.
  EXPECT_EQ(fs->get_attributes_of(&to_dir) & (SFGAO_LINK | SFGAO_FOLDER), SFGAO_LINK | SFGAO_FOLDER);
  // The full attributes replace the partial ones. The folder bit stays clear because this link's
  // target is a file.
  EXPECT_EQ(to_file.get_attributes() & (SFGAO_LINK | SFGAO_FOLDER | g_t::ATTR_PARTIAL), SFGAO_LINK);
}

TEST_F(resolution, real_and_unique_paths_of_each_kind) {
  pl_item_t* root = new_root();
  pl_item_t* a = g_t::test::add_folder(root, L"a");
  add_assigned(a, dir + L"file.txt");
  wchar_t desktop[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, SHGFP_TYPE_CURRENT, desktop);
  std::wstring file = dir + L"file.txt", archive = dir + L"a.zip";
  // Built by hand, because make_path refuses a result whose file does not exist.
  path_t gone;  // a search result whose real item is gone
  gone.kind = 3;
  gone.path.assign((L"<Everything>\\q\\<" + dir + L"gone.txt>").c_str());
  // The real path is the file on disk, or empty if there is none; the unique path identifies what
  // the item stands for. For an archive member these are the archive and the full path with x\y.
  // For a shortcut they are the link file and its target, but a broken one falls back to the link
  // file for both.
  struct {
    const char* label;
    path_t path;
    std::wstring real, unique;
  } cases[] = {
      {"desktop", make(L""), desktop, desktop},
      {"root", make(L"<Everything>"), L"", L"<Everything>"},
      {"search", make(L"<Everything>\\q"), L"", L"<Everything>\\q"},
      {"result", make(L"<Everything>\\q\\<" + file + L">"), file, file},
      {"result gone", gone, L"", dir + L"gone.txt"},
      {"file", make(file), file, file},
      {"member", make_fast(archive + L"\\x\\y"), archive, archive + L"\\x\\y"},
      {"shortcut", make_fast(dir + L"to_file.lnk"), dir + L"to_file.lnk", file},
      {"broken shortcut", make_fast(dir + L"broken.lnk"), dir + L"broken.lnk", dir + L"broken.lnk"},
      {"entry", make(L"<Playlist>\\a\\file.txt"), file, file},
      {"virtual folder", make(L"<Playlist>\\a"), L"", L"<Playlist>\\a"},
  };
  for (auto& c : cases) {
    // Both functions get the same path object, so the second also shows that the first left it
    // usable.
    EXPECT_EQ(fs->get_real_path(&c.path), c.real) << c.label;
    EXPECT_EQ(fs->get_unique_path(&c.path), c.unique) << c.label;
  }
}

TEST_F(resolution, a_search_result_whose_item_is_gone_is_no_folder_and_binds_nothing) {
  path_t gone;
  // Kind 3 and the bracketed text are all this path has: there is no item id list, so the real
  // item must be found from the text.
  gone.kind = 3;
  gone.path.assign((L"<Everything>\\q\\<" + dir + L"gone>").c_str());
  const ITEMIDLIST* child = nullptr;
  EXPECT_FALSE(fs->bind_sf_real(&gone));
  EXPECT_FALSE(fs->bind_parent_sf_real(&gone, &child));
  // No attributes at all means no folder bit either, so a view can't try to enter the lost item.
  EXPECT_EQ(fs->get_attributes_of(&gone), 0u);
  EXPECT_EQ(fs->get_real_path(&gone), L"");
  // The same text once the item exists binds as that folder.
  ::CreateDirectoryW((dir + L"gone").c_str(), nullptr);
  // The same path object works now, so the earlier failures were not remembered in it.
  EXPECT_TRUE(fs->bind_sf_real(&gone));
  EXPECT_EQ(fs->get_real_path(&gone), dir + L"gone");
}

TEST_F(resolution, a_real_folder_resolves_fast_while_another_thread_holds_the_section) {
  ::CreateDirectoryW((dir + L"held").c_str(), nullptr);
  path_t fast;
  // Another thread owns the section while this object lives. It is made after the folder and the
  // path, just before the call being tested.
  g_t::test::section_holder_t holder;
  EXPECT_TRUE(fs->make_path_fast(fast, (dir + L"held").c_str()));
  // Still holding after the call shows that the call did not have to wait for the section.
  EXPECT_TRUE(holder.holding()) << "make_path_fast waited for the section";
  EXPECT_TRUE(same_item(fast, dir + L"held"));
}

TEST_F(resolution, playlist_texts_below_an_assigned_folder_make_the_missing_entries) {
  pl_item_t* root = new_root();
  pl_item_t* music = g_t::test::add_folder(root, L"music");
  pl_item_t* album = add_assigned(music, dir + L"dir");
  // The text is built from the node's own unique name, which comes from the shell's display name
  // and needn't equal the folder's name on disk.
  std::wstring album_text = L"<Playlist>\\music\\" + std::wstring(album->unique_name.c_str());

  std::wstring rest;
  {
    // This lookup works on texts under the lock. The block ends before get_pl_item below, which
    // resolves real items and so must run without the lock.
    g_t::lock_t l(fs->cs);
    // The assigned node is found and the text below it returned without its leading separator.
    // x.mp3 needn't exist, as nothing is resolved.
    EXPECT_EQ(fs->get_assigned_root_pl_item((album_text + L"\\x.mp3").c_str(), &rest), album);
    EXPECT_EQ(rest, L"x.mp3");
    // A virtual folder has no assigned item, so there is no root to find; the next text is not a
    // playlist text at all.
    EXPECT_EQ(fs->get_assigned_root_pl_item(L"<Playlist>\\music", &rest), nullptr);
    EXPECT_EQ(fs->get_assigned_root_pl_item(L"C:\\music\\dir", &rest), nullptr);
  }

  // Neither sub nor deep.txt has a node yet, so one call has to make both, linked as parent and
  // child.
  pl_item_t* deep = fs->get_pl_item((album_text + L"\\sub\\deep.txt").c_str());
  ASSERT_NE(deep, nullptr);
  pl_item_t* sub = deep->parent;
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->parent, album);
  struct {
    pl_item_t* node;
    const wchar_t* unique_name;
    std::wstring item;
    // Entries made for folders are skipped in play, while files get 0.
    g_t::pl_play_mode_t play_mode;
  } made[] = {{sub, L"sub", dir + L"dir\\sub", g_t::pl_play_skip}, {deep, L"deep.txt", dir + L"dir\\sub\\deep.txt", 0}};
  for (auto& m : made) {
    EXPECT_TRUE(m.node->is_path_assign);
    EXPECT_STREQ(m.node->unique_name.c_str(), m.unique_name);
    EXPECT_STREQ(m.node->name.c_str(), m.unique_name);
    EXPECT_TRUE(same_item(m.node->path, m.item)) << m.unique_name;
    EXPECT_EQ(m.node->play_mode, m.play_mode) << m.unique_name;
  }
  EXPECT_EQ(deep->ref_count.load(), 2u);  // the tree's and the caller's
  // Found again, nothing new is made.
  pl_item_t* again = fs->get_pl_item((album_text + L"\\SUB\\deep.txt").c_str());
  EXPECT_EQ(again, deep);
  EXPECT_EQ(sub->children_size(), 2);  // deep.txt and the placeholder
  // Each successful lookup gives the caller a reference, so the two lookups of this node need two
  // releases.
  again->release();
  deep->release();

  // The folder has no such item, so the lookup fails and must not leave a half-made entry.
  EXPECT_EQ(fs->get_pl_item((album_text + L"\\no_such_name").c_str()), nullptr);
  EXPECT_EQ(album->children_size(), 2);  // sub and the placeholder: nothing left behind
  // Below a virtual folder there is no real folder to look in, so missing entries are not made.
  EXPECT_EQ(fs->get_pl_item(L"<Playlist>\\music\\not_assigned"), nullptr);
  for (const wchar_t* text : {L"<playlist>", L"<PLAYLIST>", L"<Playlist>"}) {
    pl_item_t* found = fs->get_pl_item(text);
    EXPECT_EQ(found, root) << text;
    if (found) found->release();
  }
  // A longer name that merely begins like the root's must not match it.
  EXPECT_EQ(fs->get_pl_item(L"<Playlists>"), nullptr);
}

TEST_F(resolution, playlist_nodes_have_the_attributes_of_their_place) {
  pl_item_t* root = new_root();
  pl_item_t* a = g_t::test::add_folder(root, L"a");
  pl_item_t* b = g_t::test::add_folder(a, L"b");
  pl_item_t* entry = add_assigned(a, dir + L"file.txt");
  pl_item_t* album = add_assigned(root, dir + L"dir");
  pl_item_t* inner = add_assigned(album, dir + L"dir\\inner.txt");
  g_t::test::window_scope_t window(2);
  // The temporary node is set up by hand: its parent and the slot of window 2 are filled in
  // directly, without attach_window.
  auto* temp = new pl_item_t();
  temp->name.assign(L"<Temporary>");
  temp->unique_name.assign(L"<Temporary>");
  temp->is_temp = 1;
  temp->parent = root;
  root->temp[2] = temp;

  path_t file = make(dir + L"file.txt"), inner_item = make(dir + L"dir\\inner.txt");
  // The attributes of the files themselves are the baseline, so the expected values don't depend
  // on the machine.
  uint32_t file_attributes = fs->get_attributes_of(&file), inner_attributes = fs->get_attributes_of(&inner_item);
  // The place decides what is added. An entry in a virtual folder gets 0x20 on top of its file's
  // attributes, or 0x22 in the path made from it, while one below an assigned folder gets nothing.
  // The temporary node has 0x22 where a virtual folder has 0x32.
  struct {
    const char* label;
    pl_item_t* node;
    uint32_t attributes;       // of get_attributes_of
    uint32_t made_attributes;  // of the path made from the node
  } cases[] = {
      {"root", root, 0x20000000, 0x20000000},
      {"virtual folder", a, 0x20000032, 0x20000032},
      {"inside a virtual folder", b, 0x20000032, 0x20000032},
      {"temporary", temp, 0x20000022, 0x20000022},
      {"entry of a virtual folder", entry, file_attributes | 0x20, entry->path.attributes | 0x22},
      {"entry of an assigned folder", inner, inner_attributes, inner->path.attributes},
  };
  for (auto& c : cases) {
    path_t p;
    ASSERT_TRUE(fs->make_path_from_pl_item(p, c.node)) << c.label;
    EXPECT_EQ(p.attributes, c.made_attributes) << c.label;
    EXPECT_EQ(fs->get_attributes_of(&p), c.attributes) << c.label;
    EXPECT_STREQ(p.path.c_str(), c.node->get_fullpath().c_str()) << c.label;
  }
  // A node without a parent has no place in the playlist, so no path can be made. It never joined
  // a tree, so the test releases it itself.
  pl_item_t* detached = new pl_item_t();
  path_t none;
  EXPECT_FALSE(fs->make_path_from_pl_item(none, detached));
  detached->release();
}

TEST(program_lock, resolving_while_holding_it_ends_the_process_with_the_condition_in_the_error_log) {
  g_t::test::sandbox_t box("fslock");
  box.make_user_dir();
  // The check ends the process it happens in, so a separate program runs it and the test only
  // watches from outside.
  std::wstring exe = box.install(L"filesys_probe.exe");
  g_t::test::process_t probe;
  ASSERT_TRUE(probe.start(exe, L"\"" + exe + L"\" resolve_locked"));
  // The process id keeps a window of the same class and title from another process from being
  // taken for this one.
  HWND window = g_t::test::wait_for_window(L"trace_abort", L"velkin player runtime error", 20000, probe.id());
  ASSERT_NE(window, nullptr);
  // The log is read while the error window is still open, so the entry must have been written
  // before the window appeared.
  std::string log = g_t::test::read_file_bytes(box.user_dir() + L"error.log");
  size_t first = log.find("\r\n");
  ASSERT_NE(first, std::string::npos);
  size_t second = log.find("\r\n", first + 2);
  // The condition is the second line. With a first line of 4 characters, first is 4, the text
  // starts at 6 and second is 22, which gives 22 - 4 - 2 = 16 characters.
  EXPECT_EQ(log.substr(first + 2, second - first - 2), "!cs_t::is_held()");
  ::PostMessageW(window, WM_COMMAND, 1, 0);
  DWORD code = 0;
  // The message posted above answers the window; only then can the process end.
  ASSERT_TRUE(probe.wait(10000, &code));
  EXPECT_EQ(code, 3u);
}

TEST(program_lock, saving_a_playlist_with_a_listed_shortcut_to_a_search_resolves_nothing_and_keeps_the_entry) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  g_t::test::sandbox_t box("fssavelink");
  box.make_user_dir();
  const std::wstring dir = g_t::without_long_prefix(box.dir()) + L"assigned";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  // The link has no target, only a search in its description, so following it would mean resolving
  // a search text.
  make_link(dir + L"\\link.lnk", L"", L"<Everything>\\q");
  std::wstring exe = box.install(L"filesys_probe.exe");
  g_t::test::process_t probe;
  ASSERT_TRUE(probe.start(exe, L"\"" + exe + L"\" save_link " + dir));
  // The start value is none of the probe's codes, so an exit code that was never filled in can't
  // pass as success.
  DWORD code = 0xFFFF;
  // The result is kept and not asserted yet: an open error window would hold the process until the
  // time limit, and its log should be reported first.
  const bool ended = probe.wait(30000, &code);
  // The waiting is already done, so a very short limit is enough to see whether the window is
  // there.
  if (HWND fatal = g_t::test::wait_for_window(L"trace_abort", L"velkin player runtime error", 1, probe.id())) {
    ADD_FAILURE() << "fatal check: " << g_t::test::read_file_bytes(box.user_dir() + L"error.log");
    ::PostMessageW(fatal, WM_COMMAND, 1, 0);
  }
  // If the process had not ended, it gets 10 more seconds after its window was answered. Otherwise
  // the second wait is skipped and code keeps its value.
  ASSERT_TRUE(ended || probe.wait(10000, &code));
  EXPECT_EQ(code, 0u) << "1: the probe's set-up failed, 2: the entry was dropped, 3: the fatal check";
}

}  // namespace
