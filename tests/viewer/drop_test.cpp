// The viewer view's drop target driven with real data objects (a plain one of another program, the
// program's own ones), and its drop source's answers to the drag loop.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/async/fiber.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/support/ui_test_support.h"
#include "tests/viewer/open_support.h"
#include "ui/dnd/data_object.h"
#include "viewer/view/viewer_drop.h"

namespace {

using names_t = std::vector<std::wstring>;

// Another program's data object: CF_HDROP with the given names and, when asked, the virtual-file
// format (whose data it never gives).
class outside_data_t : public IDataObject {
 public:
  // The two flags choose which formats the object offers, independently of the names it holds.
  outside_data_t(std::vector<std::wstring> names, bool hdrop, bool virtual_files)
      : names_(std::move(names)), hdrop_(hdrop), virtual_(virtual_files) {}
  // COM's rules: a granted interface gets a reference of its own, and a refused one sets the out
  // pointer to null.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* medium) override {
    if (!hdrop_ || f->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    std::wstring list;
    // CF_HDROP wants each name ended by a zero and the list by one more, so two names give
    // "a\0b\0\0". The embedded zeros are why the length comes from size() below.
    for (const std::wstring& n : names_) list += n + L'\0';
    list += L'\0';
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    // The offset of the names from the start of the block; they follow the header directly. fWide
    // marks them as UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    memcpy(drop + 1, list.data(), list.size() * sizeof(wchar_t));
    ::GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // With no release object set, whoever receives the medium frees the block through
    // ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
    if (f->cfFormat == CF_HDROP && hdrop_) return S_OK;
    // Registering the same name again returns the same id, so this matches the id any other caller
    // got for the format.
    if (virtual_ && f->cfFormat == ::RegisterClipboardFormatW(CFSTR_FILEDESCRIPTORW)) return S_OK;
    return DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::vector<std::wstring> names_;
  bool hdrop_, virtual_;
  ULONG refs_ = 1;
};

// Fixture that plays OLE's part: it calls the view's drop target directly, with no mouse and no
// drag loop, then lets the resulting operation finish before the test looks at the pages.
class viewer_drop : public g_t::test::viewer_open_test_t {
 protected:
  // DragEnter, DragOver and Drop with `data`; the effect each reported (the last one Drop's), after
  // the operation that shows the drop had its time.
  std::vector<DWORD> drop(IDataObject* data) {
    IDropTarget* target = view()->drop_target.get();
    POINTL at = {100, 100};
    // The effect goes in as what the source allows and comes out as the target's choice. Each call
    // starts with all three allowed, so an earlier answer cannot influence a later one.
    std::vector<DWORD> effects(3, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, at, &effects[0]), S_OK);
    EXPECT_EQ(target->DragOver(MK_LBUTTON, at, &effects[1]), S_OK);
    EXPECT_EQ(target->Drop(data, 0, at, &effects[2]), S_OK);
    // The pages are checked right after drop(), so the loop has to run here first.
    settle();
    return effects;
  }
  // Runs the loop until the operation the drop started (if any) has ended.
  static void settle() {
    // Any fiber in use counts as an operation still running.
    auto busy = [] {
      for (size_t i = 0; i < g_t::fiber_count(); ++i)
        if (g_t::fiber_at(i)->in_use) return true;
      return false;
    };
    // The wait ends after 20 seconds at the latest, and the unsigned difference stays right when
    // the tick count wraps. A timeout is not reported here.
    const DWORD start = ::GetTickCount();
    while (busy() && ::GetTickCount() - start < 20000) g_t::test::pump_messages(10);
  }
  void SetUp() override {
    viewer_open_test_t::SetUp();
    g_t::filesys_t* fs = g_t::filesys_t::inst();
    if (!fs->pl_root) fs->init_playlist();  // sets of paths go into the playlist tree
  }
  // Puts a known picture on screen, so a refused drop can be told from one that opened something:
  // the pages are then still 0.png alone.
  void show_before() {
    files({L"before\\0.png"});
    ASSERT_EQ(open(L"before"), "done");
  }
};

const std::vector<DWORD> linked(3, DROPEFFECT_LINK), refused(3, DROPEFFECT_NONE);

TEST_F(viewer_drop, dropped_files_of_another_program_link_and_open_as_one_set) {
  files({L"a\\1.png", L"b\\2.png", L"c\\3.png"});
  const std::vector<std::wstring> three = {full(L"a\\1.png"), full(L"b\\2.png"), full(L"c\\3.png")};
  const struct {
    const char* label;
    bool hdrop, virtual_files;
    std::vector<DWORD> effects;
    names_t pages;
  } cases[] = {
      {"CF_HDROP", true, false, linked, {L"1.png", L"2.png", L"3.png"}},
      {"CF_HDROP beside virtual files", true, true, linked, {L"1.png", L"2.png", L"3.png"}},
      {"virtual files alone", false, true, refused, {L"0.png"}},
      {"nothing the view reads", false, false, refused, {L"0.png"}},
  };
  for (const auto& c : cases) {
    show_before();
    outside_data_t data(three, c.hdrop, c.virtual_files);
    // A CF_HDROP is enough for a link, with or without virtual files beside it; virtual files by
    // themselves are refused in all three calls.
    EXPECT_EQ(drop(&data), c.effects) << c.label;
    EXPECT_EQ(pages(), c.pages) << c.label;
  }
}

TEST_F(viewer_drop, a_drop_whose_paths_are_all_refused_leaves_the_view_unchanged) {
  show_before();
  outside_data_t data({L"Q:\\velkin_no_such_drive\\x.png", L"<no such root>\\y.png"}, true, false);
  // The link is reported although no path can be opened: the effect speaks for the data's format,
  // not for the files behind it.
  EXPECT_EQ(drop(&data), linked);
  EXPECT_EQ(pages(), names_t{L"0.png"});
  EXPECT_EQ(shown_folder(), L"before");
}

TEST_F(viewer_drop, the_programs_own_items_link_and_open) {
  files({L"a\\1.png", L"a\\2.png"});
  show_before();
  auto* data = new g_t::data_object_base_t();
  // One of the folder's two pictures is dragged, and the view opens the folder that holds it at
  // that picture.
  data->paths.push_back(new g_t::path_t(make(L"a\\2.png")));
  EXPECT_EQ(drop(data), linked);
  // Gives up the reference the test got by creating the object.
  data->Release();
  EXPECT_EQ(shown_folder(), L"a");
  EXPECT_EQ(current(), L"2.png");
}

// A playlist drag links only when its object lists exactly one path; each entry then opens by its
// "<Playlist>" path.
TEST_F(viewer_drop, playlist_entries_link_only_with_exactly_one_listed_path) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  files({L"a\\1.png", L"b\\2.png"});
  auto* list = new g_t::pl_item_t();
  list->name = list->unique_name = L"drop list";
  for (const wchar_t* name : {L"a\\1.png", L"b\\2.png"}) {
    auto* entry = new g_t::pl_item_t();
    entry->is_path_assign = 1;
    entry->path = make(name);
    entry->name = entry->path.disp_name;
    list->add_child(entry);
    // Called after the entry has its path, its name and its parent list.
    g_t::filesys_t::update_pl_item_unique_path_name(entry);
  }
  g_t::pl_item_t* before = nullptr;
  {
    g_t::lock_t l(fs->cs);
    // The root's last child marks where the new list goes in. It is read under the playlist's
    // lock, which is let go before the insertion.
    before = fs->pl_root->children_back();
  }
  fs->insert_pl_items(before, &list, 1);
  std::vector<g_t::pl_item_t*> entries;
  {
    g_t::lock_t l(fs->cs);
    // Placeholders among the children are skipped, leaving the real entries to drag.
    for (g_t::pl_item_t* entry : list->children)
      if (!entry->is_placeholder) entries.push_back(entry);
  }
  const std::wstring list_text = L"<Playlist>\\" + std::wstring(list->unique_name.c_str());
  const struct {
    size_t listed, dragged;
    bool links;
    const wchar_t* folder;  // the shown folder's text begins with it
  } cases[] = {
      {2, 2, false, nullptr},
      {0, 2, false, nullptr},
      {1, 1, true, list_text.c_str()},  // one entry: opened directly by its playlist path
      {1, 2, true, L"<Playlist>\\viewer temp"},
  };
  for (const auto& c : cases) {
    show_before();
    auto* data = new g_t::data_object_base_t();
    data->is_pl_items = true;
    for (size_t i = 0; i < c.dragged; ++i) {
      // Adds a reference for each entry put into the object, since the same entries are used again
      // in the following cases.
      entries[i]->ref_count.fetch_add(1);
      data->pl_items.push_back(entries[i]);
    }
    // The listed path is a\1.png whichever entries are dragged: here the number of paths decides
    // whether the drop links.
    for (size_t i = 0; i < c.listed; ++i) data->paths.push_back(new g_t::path_t(make(L"a\\1.png")));
    EXPECT_EQ(drop(data), c.links ? linked : refused) << c.listed << c.dragged;
    data->Release();
    // Both linking cases show two pages. One dragged entry opens the list it belongs to; two
    // entries with one listed path still give both pictures, so the pages do not come from the
    // listed paths.
    EXPECT_EQ(pages(), c.links ? (names_t{L"1.png", L"2.png"}) : names_t{L"0.png"}) << c.listed << c.dragged;
    // rfind with start 0 can match at the very beginning alone, so this tests for a prefix.
    if (c.folder) EXPECT_EQ(std::wstring(view()->folder.path.c_str()).rfind(c.folder, 0), 0u) << view()->folder.path.c_str();
  }
  // The lock lives to the end of the test and so covers the release of the list.
  g_t::lock_t l(fs->cs);
  list->release();
}

TEST(viewer_drop_source, escape_or_a_second_button_cancels_and_releasing_drops) {
  const struct {
    BOOL escape;
    DWORD keys;
    HRESULT result;
  } cases[] = {
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON, S_OK},
      {FALSE, MK_RBUTTON | MK_SHIFT, S_OK},
      {FALSE, MK_MBUTTON, DRAGDROP_S_DROP},
      {FALSE, 0, DRAGDROP_S_DROP},
  };
  g_t::test::viewer_run_t run;
  IDropSource* source = run.view()->drop_source.get();
  // Escape wins over the buttons, then a second button cancels. One left or right button keeps the
  // drag going (S_OK), whatever Shift does; with neither held, the middle one included, it drops.
  for (const auto& c : cases) EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.result) << c.keys;
  // S_OK tells OLE that the source has set the cursor itself; for a plain link it asks for the
  // default cursors.
  EXPECT_EQ(source->GiveFeedback(g_t::PL_EFFECT_PLAYLIST), S_OK);
  EXPECT_EQ(source->GiveFeedback(DROPEFFECT_LINK), DRAGDROP_S_USEDEFAULTCURSORS);
}

}  // namespace
