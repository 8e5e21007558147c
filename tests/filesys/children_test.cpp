// Listing children: the desktop with its pseudo roots, shell folders against a directory walk on
// either side of the parallel completion, shortcuts to folders, same-name folders, playlist nodes as a
// window sees them, the saved searches, folders inside search results, and archive member lookup.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "filesys/archives/archive_listing.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::filesys_t;
using g_t::path_t;
using g_t::pl_item_t;
using gc_result_t = filesys_t::gc_result_t;

// The results of one listing, freed at the end of the scope.
struct listing_t {
  std::vector<gc_result_t*> items;
  // Frees the records even when a failed ASSERT leaves the test early. References from operator[]
  // point into these records, so they must not outlive the listing.
  ~listing_t() { gc_result_t::free_all(items); }
  path_t& operator[](size_t i) { return items[i]->path; }
  size_t size() const { return items.size(); }
  std::vector<std::wstring> names() const {
    std::vector<std::wstring> out;
    for (gc_result_t* r : items) out.push_back(r->path.disp_name.c_str());
    return out;
  }
};

// Either bit is enough to count as a folder, so a comparison with the whole mask would be wrong
// here.
bool is_folder_attr(uint32_t a) { return (a & (SFGAO_FOLDER | SFGAO_STORAGE)) != 0; }

// Needs COM initialised on the calling thread, which SetUp does. A failed ASSERT in here returns
// from this helper alone; the calling test runs on with the failure recorded.
void make_link(const std::wstring& file, const std::wstring& target) {
  g_t::com_ptr_t<IShellLinkW> link;
  ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())));
  link->SetPath(target.c_str());
  g_t::com_ptr_t<IPersistFile> persist;
  ASSERT_TRUE(SUCCEEDED(link.query(persist)));
  ASSERT_TRUE(SUCCEEDED(persist->Save(file.c_str(), TRUE)));
}

// The names a directory walk finds, in its order.
struct walked_t {
  std::wstring name;
  bool folder;
};
// Returns the entries in the order the file system hands them out, without sorting, because the
// listings are compared with exactly that order. A directory that can't be opened gives an empty
// vector, so callers check the size first.
std::vector<walked_t> walk(const std::wstring& dir) {
  std::vector<walked_t> out;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    std::wstring name = data.cFileName;
    // In a do-while, continue jumps to the condition, so FindNextFileW still runs and the loop
    // moves past the two dot entries.
    if (name == L"." || name == L"..") continue;
    out.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return out;
}

bool ends_with(const std::wstring& s, const std::wstring& tail) {
  // The length test has to come first: with a shorter s the subtraction would wrap and the pointer
  // would leave the string. For "pack.zip" and ".zip" the comparison starts at 8 - 4 = 4, and it
  // ignores case.
  return s.size() >= tail.size() && _wcsicmp(s.c_str() + s.size() - tail.size(), tail.c_str()) == 0;
}

class children : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The .zip extension is set on the shared filesys_t instance, so it affects every listing
    // until TearDown clears it. The tests rely on it to have pack.zip and inner.zip treated as
    // containers.
    fs->susie_archive_exts.set({L".zip"});
    fs->update_susie_archive_ignore_exts(L"");
  }
  // Undoes what SetUp and the test changed on the shared instance, including the playlist root, so
  // that the next test doesn't inherit a tree or an archive extension.
  void TearDown() override {
    fs->susie_archive_exts.set({});
    fs->update_susie_archive_ignore_exts();
    set_tree(nullptr);
  }
  path_t make(const std::wstring& text) {
    path_t p;
    // A failure is recorded but doesn't stop the test, and the path is returned as it stands. The
    // message narrows each character separately, so text outside ASCII comes out garbled there.
    EXPECT_TRUE(fs->make_path(p, text.c_str())) << std::string(text.begin(), text.end());
    return p;
  }
  void set_tree(pl_item_t* root) {
    // The swap runs under the instance's lock. The old root's reference is released and the new
    // pointer is stored without adding one, so the caller's reference passes to fs.
    g_t::lock_t l(fs->cs);
    if (fs->pl_root) fs->pl_root->release();
    fs->pl_root = root;
  }
  pl_item_t* new_root() { return g_t::test::install_pl_root(); }
  // A folder of `count` items: two folders, a hidden file, a shortcut, a ".zip", the rest plain files.
  std::wstring make_folder(const std::wstring& name, int count) {
    // Five items are fixed: two folders, the hidden file, the shortcut and the archive. The loop
    // below numbers its files from 6, so a count of 500 adds file6 to file500, which is 495 files,
    // and the total is 500. A count below 5 still yields five items.
    std::wstring dir = base + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    for (const wchar_t* d : {L"\\folder_a", L"\\folder_b"}) ::CreateDirectoryW((dir + d).c_str(), nullptr);
    // The directory walk reports hidden files too, so the listing is expected to include this one.
    g_t::test::write_file_bytes(dir + L"\\hidden.txt", "h");
    ::SetFileAttributesW((dir + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // folder_a already exists at this point, so the shortcut is made to a real folder and can be
    // listed as one in the folders-only case.
    make_link(dir + L"\\to_folder.lnk", dir + L"\\folder_a");
    // Two bytes are no readable archive. The tests still expect a container, so the extension has
    // to be enough for a listing.
    g_t::test::write_file_bytes(dir + L"\\pack.zip", "PK");
    for (int i = 6; i <= count; ++i) g_t::test::write_file_bytes(dir + L"\\file" + std::to_wstring(i) + L".txt", "x");
    return dir;
  }

  filesys_t* fs = filesys_t::inst();
  // Has to stay above base, whose initialiser calls box.dir(); members are initialised in
  // declaration order.
  g_t::test::sandbox_t box{"children"};
  std::wstring base = g_t::without_long_prefix(box.dir());
};

TEST_F(children, the_desktop_lists_the_playlist_and_everything_roots_first_then_folders_then_files) {
  pl_item_t* root = new_root();
  // This is the user's real desktop with unknown content, so the test checks the order of the
  // groups and looks for its own two items instead of comparing a complete list.
  std::wstring desktop_dir = g_t::test::known_folder_path(FOLDERID_Desktop);
  ASSERT_FALSE(desktop_dir.empty());
  // The process id keeps the names apart from those of another test process running at the same
  // time.
  std::wstring tag = L"children_test_" + std::to_wstring(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryW((desktop_dir + L"\\" + tag + L"_folder").c_str(), nullptr));
  g_t::test::write_file_bytes(desktop_dir + L"\\" + tag + L"_file.txt", "x");
  // Being a local object, it removes both items from the desktop even when a later ASSERT returns
  // early. RemoveDirectoryW deletes the folder only while it is empty, which it is here.
  struct cleanup_t {
    std::wstring a, b;
    ~cleanup_t() {
      ::RemoveDirectoryW(a.c_str());
      ::DeleteFileW(b.c_str());
    }
  } cleanup{desktop_dir + L"\\" + tag + L"_folder", desktop_dir + L"\\" + tag + L"_file.txt"};

  path_t desktop = make(L"");
  listing_t out;
  ASSERT_TRUE(fs->get_children(&desktop, &out.items, sizeof(path_t), false));
  // Two pseudo roots plus the folder and the file made above give at least four entries, which
  // also makes the fixed indexes 0 and 1 valid.
  ASSERT_GE(out.size(), 4u);
  EXPECT_STREQ(out[0].path.c_str(), L"<Playlist>");
  EXPECT_STREQ(out[0].disp_name.c_str(), L"<Playlist>");
  EXPECT_TRUE(out[0].is_pl_item);
  EXPECT_EQ(out[0].pl_item, root);
  EXPECT_EQ(out[0].attributes, 0x20000004u);
  EXPECT_STREQ(out[1].path.c_str(), L"<Everything>");
  EXPECT_EQ(out[1].kind, 1);
  EXPECT_EQ(out[1].attributes, 0x20000004u);
  // The value out.size() means that no file has been seen yet. If index 2 is a folder, 3 a file
  // and 4 a folder, first_file becomes 3 and the check fails at 4.
  size_t first_file = out.size();
  int folder_at = -1, file_at = -1;
  for (size_t i = 2; i < out.size(); ++i) {
    bool folder = is_folder_attr(out[i].attributes);
    if (!folder && first_file == out.size()) first_file = i;
    EXPECT_TRUE(!folder || first_file == out.size()) << "a folder after the first file at " << i;
    if (out[i].disp_name.c_str() == tag + L"_folder") folder_at = static_cast<int>(i);
    if (out[i].disp_name.c_str() == tag + L"_file.txt") file_at = static_cast<int>(i);
  }
  // Both positions start at -1, so these asserts prove that the items were found behind the two
  // roots. They also make file_at a valid index for the check at the end.
  ASSERT_GE(folder_at, 2);
  ASSERT_GE(file_at, 2);
  EXPECT_LT(folder_at, file_at);
  // A desktop child's text is its own name: the desktop's text is empty.
  EXPECT_EQ(std::wstring(out[file_at].path.c_str()), tag + L"_file.txt");
}

TEST_F(children, folders_on_either_side_of_the_parallel_completion_list_like_a_directory_walk) {
  // The counts differ by one across the threshold, and the same expectations run for both, so the
  // two ways of completing a listing must give identical results.
  for (int count : {500, 501}) {
    SCOPED_TRACE(count);
    std::wstring dir = make_folder(L"items" + std::to_wstring(count), count);
    std::vector<walked_t> walked = walk(dir);
    // Makes sure that make_folder really produced the wanted count; otherwise the listing would
    // not be on the intended side of the threshold.
    ASSERT_EQ(walked.size(), static_cast<size_t>(count));
    path_t folder = make(dir);
    const std::wstring prefix = std::wstring(folder.path.c_str()) + L"\\";

    // The records are zero-filled blocks of the caller's size.
    const int record_size = static_cast<int>(sizeof(path_t)) + 40;
    listing_t all;
    ASSERT_TRUE(fs->get_children(&folder, &all.items, record_size, false));
    for (gc_result_t* r : all.items) {
      // Reads the 40 extra bytes directly behind the path. They belong to the caller, so the
      // listing must leave them zero.
      const auto* tail = reinterpret_cast<const unsigned char*>(r) + sizeof(path_t);
      EXPECT_EQ(std::vector<unsigned char>(tail, tail + 40), std::vector<unsigned char>(40, 0));
    }
    // Folders and the archive first, then the rest, each in the walk's order.
    std::vector<std::wstring> expected;
    // Two passes over the walk keep its order inside each group. A walk of file6.txt, folder_a,
    // pack.zip, to_folder.lnk becomes folder_a, pack.zip, file6.txt, to_folder.lnk; the shortcut
    // stays with the files here.
    for (bool front : {true, false})
      for (const walked_t& w : walked)
        if ((w.folder || ends_with(w.name, L".zip")) == front) expected.push_back(w.name);
    EXPECT_EQ(all.names(), expected);
    for (size_t i = 0; i < all.size(); ++i) {
      path_t& p = all[i];
      std::wstring name = p.disp_name.c_str();
      EXPECT_EQ(std::wstring(p.path.c_str()), prefix + name);
      g_t::co_idlist_ptr_t parsed;
      {
        ITEMIDLIST* list = nullptr;
        ::SHParseDisplayName((dir + L"\\" + name).c_str(), nullptr, &list, 0, nullptr);
        // parsed takes over the list, which the shell allocated, and frees it at the end of the
        // iteration. If parsing failed it is null, and the check below fails before ILIsEqual is
        // reached.
        parsed.reset(list);
      }
      EXPECT_TRUE(parsed && p.idl.ptr && ::ILIsEqual(p.idl.get(), parsed.get())) << std::string(name.begin(), name.end());
      if (name == L"pack.zip") {
        EXPECT_EQ(p.attributes & SFGAO_FOLDER, static_cast<uint32_t>(SFGAO_FOLDER));
        // The container length is the length of the archive's own text plus one: a text of 20
        // characters gives 21. Items that are no archive, real folders included, have 0.
        EXPECT_EQ(p.container_len, p.path.size() + 1);
      } else {
        EXPECT_EQ(p.container_len, 0u);
      }
      if (name == L"to_folder.lnk") {
        // Comparing with the whole mask demands both bits; a test for nonzero would pass with
        // either one.
        EXPECT_EQ(p.attributes & (SFGAO_LINK | 0x400), static_cast<uint32_t>(SFGAO_LINK | 0x400));
      }
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      if (name.rfind(L"folder_", 0) == 0) {
        EXPECT_TRUE(is_folder_attr(p.attributes));
      }
    }

    // Folders only: the folders and the shortcut, in front; the shell does not call the archive a folder.
    listing_t folders;
    ASSERT_TRUE(fs->get_children(&folder, &folders.items, sizeof(path_t), true));
    std::vector<std::wstring> expected_folders;
    // One pass is enough, since the folders and the shortcut form a single group in the walk's
    // order. In the full listing the shortcut came after the folders with the files.
    for (const walked_t& w : walked)
      if (w.folder || w.name == L"to_folder.lnk") expected_folders.push_back(w.name);
    EXPECT_EQ(folders.names(), expected_folders);
  }
}

// The names come from the target folder, the texts are built on the shortcut's path, and the id
// lists still identify the real items in the target.
TEST_F(children, a_shortcut_to_a_folder_lists_the_folders_children_under_its_own_text) {
  std::wstring dir = base + L"linked";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  ::CreateDirectoryW((dir + L"\\target").c_str(), nullptr);
  g_t::test::write_file_bytes(dir + L"\\target\\inside.txt", "x");
  g_t::test::write_file_bytes(dir + L"\\target\\inner.zip", "PK");
  make_link(dir + L"\\shortcut.lnk", dir + L"\\target");
  path_t link = make(dir + L"\\shortcut.lnk");
  path_t target = make(dir + L"\\target");
  listing_t out;
  ASSERT_TRUE(fs->get_children(&link, &out.items, sizeof(path_t), false));
  ASSERT_EQ(out.names(), (std::vector<std::wstring>{L"inner.zip", L"inside.txt"}));
  const std::wstring link_text = link.path.c_str();
  EXPECT_EQ(std::wstring(out[0].path.c_str()), link_text + L"\\inner.zip");
  EXPECT_EQ(std::wstring(out[1].path.c_str()), link_text + L"\\inside.txt");
  // The archive's container moves with the text.
  EXPECT_EQ(out[0].container_len, out[0].path.size() + 1);
  // The id list is compared with that of the real file, so replacing the text prefix must leave
  // the item's identity alone.
  EXPECT_TRUE(out[1].idl.ptr && ::ILIsEqual(out[1].idl.get(), make(dir + L"\\target\\inside.txt").idl.get()));
}

// A virtual folder whose children may show the same names: items are "x", "y" and "z" in a cycle.
class same_name_folder_t : public IShellFolder, public IEnumIDList {
 public:
  explicit same_name_folder_t(int count) : count_(count) {}
  // No interface can be queried, so the listing has to manage with the folder it is given and the
  // enumerator from EnumObjects.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object lives on the test's stack: a Release must not
  // delete it, and a missing or extra reference has no effect.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // IShellFolder
  HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*, ULONG*) override {
    return E_NOTIMPL;
  }
  // The object is its own enumerator, and each call starts again at index 0. There is one position
  // for the whole object, so two enumerations can't run at the same time.
  HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList** out) override {
    next_ = 0;
    *out = this;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF* inout) override {
    *inout = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD child, SHGDNF, STRRET* name) override {
    int index = 0;
    // The index lies behind the two-byte size of the item id. It is copied out because the id may
    // be unaligned for an int.
    std::memcpy(&index, reinterpret_cast<const BYTE*>(child) + 2, sizeof index);
    name->uType = STRRET_WSTR;
    // For STRRET_WSTR the caller frees the string with CoTaskMemFree, so it must come from the COM
    // allocator. Four bytes hold one character and the terminator.
    name->pOleStr = static_cast<wchar_t*>(::CoTaskMemAlloc(4));
    // Index 4 gives 4 % 3 = 1, which is "y".
    name->pOleStr[0] = L"xyz"[index % 3];
    name->pOleStr[1] = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override {
    return E_NOTIMPL;
  }
  // IEnumIDList: one item id per child holding its index.
  HRESULT STDMETHODCALLTYPE Next(ULONG, PITEMID_CHILD* out, ULONG* fetched) override {
    // At the end nothing is written to out or fetched. Before that, each call hands out one item
    // whatever number was asked for.
    if (next_ >= count_) return S_FALSE;
    auto* item = static_cast<BYTE*>(::CoTaskMemAlloc(8));
    // The size counts itself and the four index bytes. Index 5 is stored as 06 00 05 00 00 00,
    // followed by the two zero bytes that end the id list; the caller owns the block.
    const USHORT cb = 6;
    std::memcpy(item, &cb, 2);
    std::memcpy(item + 2, &next_, 4);
    item[6] = item[7] = 0;
    ++next_;
    *out = reinterpret_cast<PITEMID_CHILD>(item);
    if (fetched) *fetched = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumIDList**) override { return E_NOTIMPL; }

 private:
  int count_;
  int next_ = 0;
};

TEST_F(children, children_that_show_the_same_name_are_numbered_in_enumeration_order) {
  // One count is small and the other lies above the 500 and 501 of the directory test, so the
  // numbering must not depend on how a long listing is completed.
  for (int count : {7, 900}) {
    SCOPED_TRACE(count);
    same_name_folder_t folder(count);
    IShellFolder* sf = &folder;
    path_t item;  // a folder outside the file system, known to no table
    item.path.assign(L"virtual");
    // A single item id: the first two bytes are its size, 4, which covers themselves and two bytes
    // of content.
    const BYTE own[] = {4, 0, 0x7A, 0x7A};
    item.idl.assign(own, sizeof own);
    listing_t out;
    ASSERT_TRUE(fs->get_children_sf_(&sf, &item, &out.items, sizeof(path_t), false));
    ASSERT_EQ(out.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      std::wstring expected = std::wstring(L"virtual\\") + L"xyz"[i % 3];
      // The first x, y and z stay plain. Index 3 is the second x and becomes "x<2>", index 6
      // becomes "x<3>", and index 899 becomes "z<300>".
      if (i >= 3) expected += L"<" + std::to_wstring(i / 3 + 1) + L">";
      ASSERT_EQ(std::wstring(out[i].path.c_str()), expected) << i;
    }
  }
}

TEST_F(children, the_playlist_root_lists_its_children_as_the_calling_window_sees_them) {
  std::wstring dir = base + L"entries";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  ::CreateDirectoryW((dir + L"\\album").c_str(), nullptr);
  g_t::test::write_file_bytes(dir + L"\\song.mp3", "x");
  g_t::test::write_file_bytes(dir + L"\\pack.zip", "PK");
  pl_item_t* root = new_root();
  // Adds an entry that stands for a real path. Both of its names are taken from the path's display
  // name, so they are equal for these entries.
  auto add_assigned = [&](pl_item_t* parent, const std::wstring& text) {
    auto* node = new pl_item_t();
    node->is_path_assign = 1;
    node->path = make(text);
    node->name = node->path.disp_name;
    node->unique_name = node->path.disp_name;
    parent->add_child(node);
    return node;
  };
  pl_item_t* mix = g_t::test::add_folder(root, L"mix");
  pl_item_t* song = add_assigned(root, dir + L"\\song.mp3");
  pl_item_t* album = add_assigned(root, dir + L"\\album");
  pl_item_t* pack = add_assigned(root, dir + L"\\pack.zip");
  auto* temp = new pl_item_t();
  temp->name.assign(L"<Temporary>");
  temp->unique_name.assign(L"<Temporary>");
  temp->is_temp = 1;
  // The temporary folder goes into a slot instead of through add_child, so its parent is set by
  // hand. The slot number 2 matches the window that is expected to see it.
  temp->parent = root;
  root->temp[2] = temp;
  // Makes sure that the entry's own path was recognised as an archive; the container check for
  // pack below depends on it.
  ASSERT_NE(pack->path.container_len, 0u);

  path_t playlist = make(L"<Playlist>");
  // Window 2 sees its temporary folder in front of the children, window 5 doesn't see it. With
  // folders only, the song drops out while the archive stays, unlike in a shell folder, where
  // pack.zip is left out.
  struct {
    int wid;
    bool folders_only;
    std::vector<pl_item_t*> nodes;
  } cases[] = {
      {2, false, {temp, mix, song, album, pack}},
      {5, false, {mix, song, album, pack}},
      {2, true, {temp, mix, album, pack}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.wid << " folders only " << c.folders_only);
    g_t::test::window_scope_t window(c.wid);
    listing_t out;
    ASSERT_TRUE(fs->get_children(&playlist, &out.items, sizeof(path_t), c.folders_only));
    ASSERT_EQ(out.size(), c.nodes.size());
    for (size_t i = 0; i < out.size(); ++i) {
      pl_item_t* node = c.nodes[i];
      path_t& p = out[i];
      EXPECT_EQ(p.pl_item, node);
      EXPECT_TRUE(p.is_pl_item);
      // The text is built from the unique name and the display name from the plain one, so the two
      // must not be swapped.
      EXPECT_EQ(std::wstring(p.path.c_str()), L"<Playlist>\\" + std::wstring(node->unique_name.c_str()));
      EXPECT_STREQ(p.disp_name.c_str(), node->name.c_str());
      // Entries keep their own attributes and may be deleted; every child of a playlist may be moved.
      uint32_t expected = node == temp  ? 0x20000022u
                          : node == mix ? 0x20000032u
                                        : node->path.attributes | 0x22u;
      EXPECT_EQ(p.attributes, expected) << i;
      // The length follows the text inside the playlist, not the file's path on disk:
      // "<Playlist>\pack.zip" has 19 characters, so the value is 20.
      uint32_t container = node == pack ? static_cast<uint32_t>(p.path.size() + 1) : 0u;
      EXPECT_EQ(p.container_len, container) << i;
    }
  }
  // A listed node holds a reference until its result is freed.
  uint32_t refs = mix->ref_count;
  {
    listing_t out;
    ASSERT_TRUE(fs->get_children(&playlist, &out.items, sizeof(path_t), false));
    // The node appears once in the listing, so its count rises by one. Leaving the scope frees the
    // results and has to bring the count back.
    EXPECT_EQ(mix->ref_count, refs + 1);
  }
  EXPECT_EQ(mix->ref_count, refs);

  // A node whose update failed can't be listed. Clearing the flag makes the call succeed although
  // mix has no children, so false means failure and not an empty folder.
  mix->is_update_failed = 1;
  path_t mix_path;
  ASSERT_TRUE(fs->make_path_from_pl_item(mix_path, mix));
  listing_t none;
  EXPECT_FALSE(fs->get_children(&mix_path, &none.items, sizeof(path_t), false));
  mix->is_update_failed = 0;
  EXPECT_TRUE(fs->get_children(&mix_path, &none.items, sizeof(path_t), false));
}

TEST_F(children, the_everything_root_lists_the_saved_searches_in_stored_order) {
  std::vector<std::wstring> saved;
  {
    g_t::lock_t l(fs->cs);
    // The saved searches belong to the shared instance. They are kept here and put back before the
    // first ASSERT, so a failed check can't leave the test's entries behind.
    saved = fs->ev_items;
    fs->ev_items = {L"mp3", L"?a.*b", L"日本 語"};
  }
  path_t root = make(L"<Everything>");
  listing_t out;
  // Asks for folders only, and still expects all three searches: a saved search counts as a
  // folder.
  bool listed = fs->get_children(&root, &out.items, sizeof(path_t), true);
  {
    g_t::lock_t l(fs->cs);
    fs->ev_items = saved;
  }
  ASSERT_TRUE(listed);
  ASSERT_EQ(out.names(), (std::vector<std::wstring>{L"mp3", L"?a.*b", L"日本 語"}));
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(std::wstring(out[i].path.c_str()), L"<Everything>\\" + out.names()[i]);
    EXPECT_EQ(out[i].kind, 2);
    EXPECT_EQ(out[i].attributes, 0x20000014u);
  }
}

TEST_F(children, a_folder_inside_a_search_result_lists_its_children_inside_the_searchs_text) {
  std::wstring dir = base + L"found";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  ::CreateDirectoryW((dir + L"\\deeper").c_str(), nullptr);
  g_t::test::write_file_bytes(dir + L"\\hit.txt", "x");
  // The angle brackets make the whole directory path one component despite its backslashes. The
  // result therefore has kind 3, and its children have kind 4.
  path_t result = make(L"<Everything>\\q\\<" + dir + L">");
  ASSERT_EQ(result.kind, 3);
  listing_t out;
  ASSERT_TRUE(fs->get_children(&result, &out.items, sizeof(path_t), false));
  ASSERT_EQ(out.names(), (std::vector<std::wstring>{L"deeper", L"hit.txt"}));
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].kind, 4);
    EXPECT_EQ(std::wstring(out[i].path.c_str()), L"<Everything>\\q\\<" + dir + L">\\" + out.names()[i]);
  }
  // The children resolve back to their real items.
  out[1].idl.clear();
  out[1].everything_parse();
  EXPECT_TRUE(out[1].idl.ptr && ::ILIsEqual(out[1].idl.get(), make(dir + L"\\hit.txt").idl.get()));
  // Listing the next level keeps counting components.
  listing_t deeper;
  ASSERT_TRUE(fs->get_children(&out[0], &deeper.items, sizeof(path_t), false));
  // The folder is empty, so the call succeeds with no items; a missing folder, below, makes it
  // fail.
  EXPECT_EQ(deeper.size(), 0u);

  // The copy keeps the kind of a valid result. Its text is changed to a missing folder and its id
  // list cleared, so that the old folder can't be listed in its place.
  path_t gone = result;
  gone.path.assign((L"<Everything>\\q\\<" + dir + L"\\missing>").c_str());
  gone.idl.clear();
  listing_t none;
  EXPECT_FALSE(fs->get_children(&gone, &none.items, sizeof(path_t), false));
}

TEST(archive_listing, a_member_is_found_by_its_path_without_regard_to_case) {
  auto* listing = new filesys_t::file_info_entry_t;
  // The first name has a leading backslash, which lookups must leave out: "a\one.jpg" finds index
  // 0, but "\a\one.jpg" finds nothing. The second and fourth names differ only in case, so
  // "a\two.jpg" must return the first match, 1. A bare file name gives -1.
  for (const wchar_t* name : {L"\\a\\one.jpg", L"a\\Two.jpg", L"b\\one.jpg", L"a\\two.jpg"}) {
    auto* member = new g_t::archive_member_t;
    member->full_path = name;
    listing->members.push_back(member);
  }
  struct {
    const wchar_t* name;
    int index;
  } cases[] = {{L"a\\one.jpg", 0}, {L"A\\ONE.JPG", 0}, {L"a\\two.jpg", 1}, {L"b\\one.jpg", 2},
               {L"\\a\\one.jpg", -1}, {L"one.jpg", -1}, {L"", -1}};
  for (auto& c : cases) EXPECT_EQ(filesys_t::get_file_idx(listing, c.name), c.index) << std::string(c.name, c.name + wcslen(c.name));
  listing->release();
}

}  // namespace
