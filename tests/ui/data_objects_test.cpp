// The program's data objects: interfaces and one count, formats and their enumerator, the transfer
// count, virtual files of archive members (names, folders, contents, the extracted files), the wrapper
// of the shell's object, and which object the factories make for a selection.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "core/threads/async_count.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/filesys/archive_support.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/support/sandbox.h"
#include "tests/ui/dnd_support.h"
#include "ui/dnd/data_object.h"
#include "ui/dnd/virtual_data_object.h"

namespace {

namespace t = g_t::test;
using g_t::com_ptr_t;
using g_t::data_object_base_t;
using g_t::path_t;
using g_t::virtual_data_object_t;

// CF_HDROP is a predefined format without a registered name, so the lookup below would find
// nothing for it and the name is given by hand.
std::wstring format_name(CLIPFORMAT format) {
  if (format == CF_HDROP) return L"CF_HDROP";
  // Zero-filled, so a format the system has no name for comes out as an empty string rather than
  // as stray characters.
  wchar_t name[128] = {};
  ::GetClipboardFormatNameW(format, name, 128);
  return name;
}

// Registering a name that exists already returns its present number, so this gives the same format
// the object registered. The index -1 asks for the data as a whole, not for one file of it.
FORMATETC hglobal(const wchar_t* name) {
  return {static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(name)), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The names of a descriptor block, in order.
std::vector<std::wstring> descriptor_names(IDataObject* object, std::vector<DWORD>* flags = nullptr) {
  // Asking for this format also changes the object: after it a virtual object refuses CF_HDROP, so
  // a test that needs the file list must ask for that first.
  FORMATETC f = hglobal(CFSTR_FILEDESCRIPTORW);
  STGMEDIUM m = {};
  std::vector<std::wstring> names;
  // A refusal gives an empty list. The medium was not filled then, so there is nothing to release.
  if (FAILED(object->GetData(&f, &m))) return names;
  // The names are copied into strings while the block is locked, because releasing the medium
  // frees the block.
  auto* group = static_cast<FILEGROUPDESCRIPTORW*>(::GlobalLock(m.hGlobal));
  for (UINT i = 0; i < group->cItems; ++i) {
    names.push_back(group->fgd[i].cFileName);
    if (flags) flags->push_back(group->fgd[i].dwFlags);
  }
  ::GlobalUnlock(m.hGlobal);
  ::ReleaseStgMedium(&m);
  return names;
}

// Returns the paths of the CF_HDROP list. An empty vector can mean a refusal or a list without
// files; a caller that must tell them apart passes `result`.
std::vector<std::wstring> hdrop_names(IDataObject* object, HRESULT* result = nullptr) {
  FORMATETC f = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  std::vector<std::wstring> names;
  HRESULT hr = object->GetData(&f, &m);
  if (result) *result = hr;
  if (FAILED(hr)) return names;
  HDROP drop = static_cast<HDROP>(m.hGlobal);
  // The index 0xFFFFFFFF makes DragQueryFileW return the number of files instead of a name.
  UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    wchar_t name[MAX_PATH] = {};
    ::DragQueryFileW(drop, i, name, MAX_PATH);
    names.push_back(name);
  }
  ::ReleaseStgMedium(&m);
  return names;
}

std::string contents(IDataObject* object, LONG index, HRESULT* result = nullptr) {
  FORMATETC f = {static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_FILECONTENTS)), nullptr, DVASPECT_CONTENT,
                 index, TYMED_ISTREAM};
  STGMEDIUM m = {};
  HRESULT hr = object->GetData(&f, &m);
  if (result) *result = hr;
  if (FAILED(hr)) return "<none>";
  std::string bytes;
  // Contents longer than 64 bytes take several reads. The loop ends on a read of zero bytes and
  // not only on a failure, since a stream may report its end with a success code.
  char buffer[64];
  ULONG read = 0;
  while (SUCCEEDED(m.pstm->Read(buffer, sizeof buffer, &read)) && read) bytes.append(buffer, read);
  ::ReleaseStgMedium(&m);
  return bytes;
}

// A virtual object over hand-made members named by their texts (not read).
virtual_data_object_t* virtual_object(const std::vector<std::wstring>& texts, int offset) {
  // A new object starts with one reference, which the caller takes over with attach().
  auto* object = new virtual_data_object_t();
  for (const std::wstring& text : texts) {
    auto* p = new path_t();
    p->path.assign(text.c_str());
    // `files` and `name_offsets` run in parallel, one offset for one file. The offset is the
    // number of leading characters left out of the descriptor's name: 7 skips "a.tarc\", 10 skips
    // "C:\a.tarc\".
    object->files.push_back(p);
    object->name_offsets.push_back(offset);
  }
  return object;
}

class data_objects_test : public ::testing::Test {
 protected:
  // Data objects and the shell need OLE on the thread that uses them. The fixtures derived from
  // this one inherit the call.
  static void SetUpTestSuite() { ::OleInitialize(nullptr); }
  t::window_scope_t window{0};
};

// Queries the interfaces one after another without releasing them, so that the shared count climbs
// by one at a time, then gives the references back.
TEST_F(data_objects_test, every_interface_of_the_base_object_shares_one_count) {
  auto* object = new data_object_base_t();
  struct case_t {
    const char* name;
    REFIID iid;
    // Interfaces that are separate bases lie at different addresses in the object, so the expected
    // pointer is made with a static_cast to the right base. IUnknown is reached through
    // IDataObject, as COM wants one fixed identity pointer.
    void* expected;
  } cases[] = {
      {"IDataObject", IID_IDataObject, static_cast<IDataObject*>(object)},
      {"own identifier", g_t::IID_data_object_base, static_cast<IDataObject*>(object)},
      {"IUnknown", IID_IUnknown, static_cast<IDataObject*>(object)},
      {"IEnumFORMATETC", IID_IEnumFORMATETC, static_cast<IEnumFORMATETC*>(object)},
      {"asynchronous", IID_IDataObjectAsyncCapability, static_cast<IDataObjectAsyncCapability*>(object)},
  };
  // The reference from `new`. The five queries below raise it to 6.
  LONG count = 1;
  for (const case_t& c : cases) {
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(c.iid, &out), S_OK) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
    EXPECT_EQ(object->ref_count, ++count) << c.name;
  }
  // Starts out non-null, so the check for null proves that the refused query cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(g_t::IID_virtual_data_object, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object->QueryInterface(IID_IDataObject, nullptr), E_POINTER);
  IEnumFORMATETC* formats = nullptr;
  EXPECT_EQ(object->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
  // 7 is neither DATADIR_GET nor DATADIR_SET, so it is a bad argument, unlike the setting
  // direction, which is known but not offered.
  EXPECT_EQ(object->EnumFormatEtc(7, &formats), E_INVALIDARG);
  while (count > 1) EXPECT_EQ(object->Release(), static_cast<ULONG>(--count));
  // Reaches zero only if the refused queries and the two EnumFormatEtc calls above took no
  // reference.
  EXPECT_EQ(object->Release(), 0u);
}

TEST_F(data_objects_test, formats_come_in_order_one_per_next_and_not_again_without_reset) {
  com_ptr_t<virtual_data_object_t> object;
  // No files are needed: the list of formats does not depend on them.
  object.attach(virtual_object({}, 0));
  com_ptr_t<IEnumFORMATETC> formats;
  ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, formats.put()), S_OK);
  auto pass = [&] {
    std::vector<std::wstring> names;
    FORMATETC got[3] = {};
    // A value no call should leave behind, so the zero after the loop must have been written by
    // the last Next.
    ULONG fetched = 7;
    // Three are asked for and one comes, still with S_OK. An answer of S_FALSE for the short count
    // would end the pass before its first name.
    while (formats->Next(3, got, &fetched) == S_OK) {
      EXPECT_EQ(fetched, 1u) << "one format per call, whatever is asked";
      names.push_back(format_name(got[0].cfFormat));
    }
    EXPECT_EQ(fetched, 0u);
    return names;
  };
  const std::vector<std::wstring> order = {L"FileGroupDescriptorW", L"FileContents", L"CF_HDROP"};
  EXPECT_EQ(pass(), order);
  EXPECT_TRUE(pass().empty()) << "a second pass without Reset";
  formats->Reset();
  EXPECT_EQ(pass(), order);
  FORMATETC any = hglobal(L"FileContents");
  any.tymed = TYMED_HGLOBAL;  // only the format counts
  EXPECT_EQ(object->QueryGetData(&any), S_OK);
  // A real shell format, but not among the three the object lists.
  any = hglobal(L"Shell IDList Array");
  EXPECT_EQ(object->QueryGetData(&any), E_FAIL);
}

TEST_F(data_objects_test, a_transfer_is_counted_from_its_start_to_its_end_a_file_list_or_the_objects_end) {
  // The count belongs to the whole process and need not be zero here, so the test compares with
  // its starting value.
  const int32_t before = g_t::async_count.load();
  {
    // The plain base object takes StartOperation without counting. Only an object that reports the
    // asynchronous mode, as the virtual one below does, is counted.
    com_ptr_t<data_object_base_t> bare;
    bare.attach(new data_object_base_t());
    bare->StartOperation(nullptr);
    EXPECT_EQ(g_t::async_count.load(), before) << "an object without asynchronous transfer";
  }
  com_ptr_t<virtual_data_object_t> object;
  object.attach(virtual_object({L"a.tarc\\x.txt"}, 7));
  BOOL flag = FALSE;
  object->GetAsyncMode(&flag);
  EXPECT_TRUE(flag);
  object->StartOperation(nullptr);
  object->StartOperation(nullptr);
  EXPECT_EQ(g_t::async_count.load(), before + 1) << "started twice, counted once";
  // One end balances both starts, since the second start added nothing.
  object->EndOperation(S_OK, nullptr, DROPEFFECT_COPY);
  EXPECT_EQ(g_t::async_count.load(), before);
  object->StartOperation(nullptr);
  // Called for its effect alone; the names do not matter. Handing out the list counts as the end
  // of the transfer, without EndOperation.
  hdrop_names(object.get());
  EXPECT_EQ(g_t::async_count.load(), before) << "the file list ends the count";
  object->StartOperation(nullptr);
  // This is the last reference, so the object is destroyed with its transfer still open and has to
  // take its own count back.
  object.reset();
  EXPECT_EQ(g_t::async_count.load(), before) << "the object's end ends it";
}

TEST_F(data_objects_test, descriptors_name_the_files_from_their_offset_and_a_long_name_by_its_index) {
  // 305 characters, more than the 259 that fit beside the terminating null in a descriptor's
  // MAX_PATH field. It becomes "file 1.jpeg": the index in the list, with the extension kept.
  const std::wstring long_name = std::wstring(300, L'n') + L".jpeg";
  // The longest name that fits: 259 characters and the null fill the 260 places. The last file has
  // one character more and no extension, so it becomes "file 3".
  const std::wstring just_short = std::wstring(259, L's');
  com_ptr_t<virtual_data_object_t> object;
  object.attach(virtual_object({L"C:\\a.tarc\\dir\\x.txt", L"C:\\a.tarc\\" + long_name, L"C:\\a.tarc\\" + just_short,
                                L"C:\\a.tarc\\" + std::wstring(260, L'e')},
                               10));
  std::vector<DWORD> flags;
  std::vector<std::wstring> names = descriptor_names(object.get(), &flags);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], L"dir\\x.txt");
  EXPECT_EQ(names[1], L"file 1.jpeg");
  EXPECT_EQ(names[2], just_short);
  EXPECT_EQ(names[3], L"file 3");
  for (DWORD f : flags) EXPECT_EQ(f, static_cast<DWORD>(FD_UNICODE | FD_PROGRESSUI));
  HRESULT hr = S_OK;
  // The order matters: the refusal comes from the descriptors having been fetched above. In the
  // archive test further down, where the list is asked for first, it is given.
  EXPECT_TRUE(hdrop_names(object.get(), &hr).empty());
  EXPECT_EQ(hr, DV_E_FORMATETC) << "no file list once the descriptors were asked for";
  FORMATETC thumbnail = hglobal(CFSTR_FILEDESCRIPTORW);
  // The format itself is supported; only the aspect is wrong, and the error says so.
  thumbnail.dwAspect = DVASPECT_THUMBNAIL;
  STGMEDIUM m = {};
  EXPECT_EQ(object->GetData(&thumbnail, &m), DV_E_DVASPECT);
  // The four files have the indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(contents(object.get(), 4, &hr), "<none>");
  EXPECT_EQ(hr, E_FAIL) << "an index past the files";
}

class archive_objects_test : public data_objects_test {
 protected:
  t::archive_run_t a{"dndarc"};
};

// Takes a folder inside an archive through the factory and reads it as a drop target would:
// descriptors first, then contents by index. "top.txt" lies outside the folder and must not
// appear.
TEST_F(archive_objects_test, an_archive_folder_gives_one_virtual_file_per_file_named_below_the_folder) {
  const std::wstring archive = a.file(L"pics.tarc", t::tiny_archive({{"album/one.txt", "first"},
                                                                      {"album/deep/two.txt", "second"},
                                                                      {"top.txt", "top"}}));
  path_t album = t::fs_path(archive + L"\\album");
  path_t* items[] = {&album};
  DWORD effects = 0;
  com_ptr_t<data_object_base_t> object;
  object.attach(data_object_base_t::create_data_object(items, 1, &effects));
  ASSERT_TRUE(object);
  // Moving is not among the effects offered for archive members.
  EXPECT_EQ(effects, static_cast<DWORD>(DROPEFFECT_SCROLL | DROPEFFECT_COPY | DROPEFFECT_LINK));
  com_ptr_t<virtual_data_object_t> own;
  ASSERT_EQ(object->QueryInterface(g_t::IID_virtual_data_object, own.put_void()), S_OK)
      << "answers the virtual-object identifier";
  EXPECT_EQ(own->wid, 0);
  std::vector<std::wstring> names = descriptor_names(object.get());
  // Sorted because the order of the members is not part of what is tested. The contents are sorted
  // on their own, so the test does not tie a text to its name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"album\\deep\\two.txt", L"album\\one.txt"}));
  std::vector<std::string> bytes;
  for (LONG i = 0; i < 2; ++i) bytes.push_back(contents(object.get(), i));
  std::sort(bytes.begin(), bytes.end());
  EXPECT_EQ(bytes, (std::vector<std::string>{"first", "second"}));
}

// The descriptors are not asked for here, as that would make the object refuse the file list.
TEST_F(archive_objects_test, a_consumer_asking_only_for_the_file_list_gets_the_extracted_members) {
  const std::wstring archive = a.file(L"two.tarc", t::tiny_archive({{"a.txt", "alpha"}, {"b.txt", "beta"}}));
  path_t first = t::fs_path(archive + L"\\a.txt"), second = t::fs_path(archive + L"\\b.txt");
  path_t* items[] = {&first, &second};
  DWORD effects = 0;
  com_ptr_t<data_object_base_t> object;
  object.attach(data_object_base_t::create_data_object(items, 2, &effects));
  ASSERT_TRUE(object);
  std::vector<std::wstring> files = hdrop_names(object.get());
  ASSERT_EQ(files.size(), 2u);
  // The listed paths are real files that can be opened, in the order of the selection.
  EXPECT_EQ(t::read_file_bytes(files[0]), "alpha");
  EXPECT_EQ(t::read_file_bytes(files[1]), "beta");
  // Named after the member, so that a consumer sees its name and type.
  const std::wstring name = g_t::filesys_t::get_filename(files[1].c_str());
  // Only the beginning and the extension are compared, which leaves the extraction free to put
  // something between them to keep names apart.
  EXPECT_EQ(name.substr(0, 1), L"b");
  EXPECT_EQ(name.substr(name.size() - 4), L".txt");
}

class factory_test : public data_objects_test {
 protected:
  factory_test() {
    // The process number in the folder's name keeps test processes that run at the same time out
    // of each other's files.
    dir = t::fresh_folder(t::temp_folder(), L"velkin_dnd_factory_" + std::to_wstring(::GetCurrentProcessId()));
    t::make_items(dir, {L"one\\", L"two\\", L"one\\a.txt", L"one\\b.txt", L"two\\c.txt"});
  }
  ~factory_test() override { t::remove_tree(dir); }
  std::wstring dir;
};

TEST_F(factory_test, the_object_fits_the_selection) {
  path_t a = t::fs_path(dir + L"\\one\\a.txt"), b = t::fs_path(dir + L"\\one\\b.txt"),
         c = t::fs_path(dir + L"\\two\\c.txt");
  path_t search;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(search, L"<Everything>\\holiday"));
  // The saved search has to be recognised as such first, or its rows below would test something
  // else.
  ASSERT_EQ(search.kind, 2);
  const DWORD files = DROPEFFECT_SCROLL | DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  struct case_t {
    const char* name;
    std::vector<path_t*> items;
    DWORD effects;        // written by the factory (0x99 when left alone)
    size_t paths;         // carried items
    bool shell_formats;   // the shell's object inside
  } cases[] = {
      {"files of one folder", {&a, &b}, files, 2, true},
      {"files of two folders", {&a, &c}, files, 2, true},
      {"a saved search", {&search}, DROPEFFECT_LINK, 1, false},
      {"a saved search beside a file", {&search, &a}, 0x99, 0, false},
  };
  for (const case_t& k : cases) {
    // A value the factory does not write in these cases. If it is still there afterwards, the
    // factory left the effects alone, as with the mixed selection.
    DWORD effects = 0x99;
    com_ptr_t<data_object_base_t> object;
    object.attach(data_object_base_t::create_data_object(const_cast<path_t**>(k.items.data()),
                                                          static_cast<int>(k.items.size()), &effects));
    // A search mixed with a file gives an object too, but one that carries no paths, so a non-null
    // result does not mean that there is something to drag.
    ASSERT_TRUE(object) << k.name;
    EXPECT_EQ(effects, k.effects) << k.name;
    EXPECT_EQ(object->paths.size(), k.paths) << k.name;
    // Serves as the probe for the shell's object: an answer to CF_HDROP shows that it is inside.
    FORMATETC hdrop = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(object->QueryGetData(&hdrop) == S_OK, k.shell_formats) << k.name;
  }
  DWORD effects = 0;
  EXPECT_EQ(data_object_base_t::create_data_object(nullptr, 0, &effects), nullptr);
  // The desktop lies in no folder: the shell gives no object for it, and nothing is wrapped.
  path_t desktop;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(desktop, L""));
  path_t* items[] = {&desktop};
  EXPECT_EQ(data_object_base_t::create_data_object(items, 1, &effects), nullptr);
}

TEST_F(factory_test, the_wrapper_counts_with_the_shell_object_and_answers_its_interfaces_too) {
  path_t a = t::fs_path(dir + L"\\one\\a.txt");
  path_t* items[] = {&a};
  DWORD effects = 0;
  // Held as a plain pointer, because the test checks the numbers that AddRef and Release return
  // and gives up the last reference itself.
  data_object_base_t* object = data_object_base_t::create_data_object(items, 1, &effects);
  ASSERT_NE(object, nullptr);
  auto* wrapper = dynamic_cast<g_t::data_object_t*>(object);
  ASSERT_NE(wrapper, nullptr);
  IDataObject* inner = wrapper->inner;
  // With n as the number returned here, the wrapper's AddRef gives n + 1, the inner Release goes
  // back to n, and the wrapper's Release gives n - 1. The sums work out only if both use one
  // count.
  const ULONG inner_count = inner->AddRef();
  EXPECT_EQ(object->AddRef(), inner_count + 1) << "the wrapper has no count of its own";
  inner->Release();
  EXPECT_EQ(object->Release(), inner_count - 1);
  com_ptr_t<data_object_base_t> own;
  ASSERT_EQ(object->QueryInterface(g_t::IID_data_object_base, own.put_void()), S_OK);
  EXPECT_EQ(own.get(), object);
  // Must go before the end of the test, or the last Release could not reach zero.
  own.reset();
  std::vector<std::wstring> names = hdrop_names(object);
  ASSERT_EQ(names.size(), 1u) << "the shell's formats";
  // Compared without regard to case, since Windows paths may come back in another case than they
  // were given.
  EXPECT_EQ(::_wcsicmp(names[0].c_str(), (dir + L"\\one\\a.txt").c_str()), 0);
  EXPECT_EQ(object->Release(), 0u);
}

TEST_F(factory_test, playlist_entries_are_carried_and_moved_only_out_of_an_assigned_folder) {
  t::test_tree_t tree;
  g_t::pl_item_t* list = t::add_folder(tree.root, L"list");
  // Points at a file that also lies in the assigned folder below. The place of the entry decides
  // about moving, not the file: from the playlist it may not be moved, from the folder it may.
  g_t::pl_item_t* in_list = t::add_assigned(list, dir + L"\\one\\a.txt");
  g_t::pl_item_t* folder = t::add_assigned(tree.root, dir + L"\\one");
  // Fills the folder's children from the disk. Before that there need be no first child to take.
  ASSERT_TRUE(tree.fs->update_pl_item_block(folder, true));
  ASSERT_GE(folder->children_size(), 2);
  g_t::pl_item_t* in_folder = folder->children_at(0);
  const DWORD always = DROPEFFECT_COPY | DROPEFFECT_LINK | g_t::PL_EFFECT_PLAYLIST | DROPEFFECT_SCROLL;
  struct case_t {
    const char* name;
    g_t::pl_item_t* node;
    DWORD effects;
    bool shell_formats;
  } cases[] = {
      {"an entry of a playlist", in_list, always, true},
      {"an entry of an assigned folder", in_folder, always | DROPEFFECT_MOVE, true},
      {"a playlist", list, always, false},
  };
  for (const case_t& k : cases) {
    // Taken before the object is made. The object holds one reference to its entry while it lives
    // and returns it at its end, so the count goes to `refs` + 1 and back.
    const uint32_t refs = k.node->ref_count.load();
    DWORD effects = 0;
    com_ptr_t<data_object_base_t> object;
    g_t::pl_item_t* nodes[] = {k.node};
    object.attach(g_t::pl_item_t::create_data_object(nodes, 1, &effects));
    ASSERT_TRUE(object) << k.name;
    EXPECT_EQ(effects, k.effects) << k.name;
    EXPECT_TRUE(object->is_pl_items) << k.name;
    EXPECT_EQ(object->wid, 0) << k.name;
    ASSERT_EQ(object->pl_items.size(), 1u) << k.name;
    EXPECT_EQ(k.node->ref_count.load(), refs + 1) << k.name;
    FORMATETC hdrop = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(object->QueryGetData(&hdrop) == S_OK, k.shell_formats) << k.name;
    // Released by hand, so that the count can be checked before the round ends.
    object.reset();
    EXPECT_EQ(k.node->ref_count.load(), refs) << k.name;
  }
  // The general factory hands playlist entries to the playlist's.
  path_t entry;
  // Wraps the playlist in a path, the only kind of item the general factory accepts. Its effects
  // must match those from the direct call.
  ASSERT_TRUE(tree.fs->make_path_from_pl_item(entry, list));
  path_t* items[] = {&entry};
  DWORD effects = 0;
  com_ptr_t<data_object_base_t> object;
  object.attach(data_object_base_t::create_data_object(items, 1, &effects));
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->is_pl_items);
  EXPECT_EQ(effects, always);
}

}  // namespace
