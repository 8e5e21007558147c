// The network servers folder: forwarding to the shell's Network folder, its own enumerator of servers,
// its references, and the instance in each thread's shell context. Listing and forwarding complete
// while another thread holds the program-wide section.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/base/idlist.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/network_folder.h"
#include "tests/support/section_holder.h"

namespace {

using g_t::network_enum_t;
using g_t::network_shell_folder_t;

// A shell folder that answers each operation with its own code and logs its releases.
class fake_folder_t final : public IShellFolder {
 public:
  // Keeps a reference to the log, not a copy, so the vector must outlive the folder. Sharing one
  // log between two fakes is what makes the order of their releases visible.
  fake_folder_t(const char* name, std::vector<std::string>& log) : name_(name), log_(log) {}
  // The slot is the method's place in the interface's table, after the three of IUnknown:
  // ParseDisplayName is 3 and gives 0x103. The codes differ from each other and from S_OK and
  // S_FALSE, so a result tells which method answered.
  static HRESULT code(int slot) { return static_cast<HRESULT>(0x100 + slot); }

  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override {
    log_.push_back(std::string("release ") + name_);
    // Reaching zero does not delete the object, since the fakes live on the test's stack; the
    // count is there only to be checked.
    return --refs;
  }
  STDMETHODIMP ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*, ULONG*) override { return code(3); }
  STDMETHODIMP EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return code(4); }
  STDMETHODIMP BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return code(5); }
  STDMETHODIMP BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return code(6); }
  STDMETHODIMP CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return code(7); }
  STDMETHODIMP CreateViewObject(HWND, REFIID, void**) override { return code(8); }
  STDMETHODIMP GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override { return code(9); }
  STDMETHODIMP GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override { return code(10); }
  STDMETHODIMP GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF, STRRET*) override { return code(11); }
  STDMETHODIMP SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override { return code(12); }

  // The first reference belongs to the test, so a folder that balances its calls leaves the count
  // at 1.
  ULONG refs = 1;

 private:
  const char* name_;
  std::vector<std::string>& log_;
};

TEST(network_folder, forwards_every_request_but_the_listing_and_releases_its_folders_once) {
  std::vector<std::string> log;
  fake_folder_t desktop("desktop", log), shell("network", log);
  // Made with new because the last Release, further down, destroys it.
  auto* folder = new network_shell_folder_t(&desktop, &shell);
  // The test's own reference and the one the new folder took.
  EXPECT_EQ(shell.refs, 2u);
  WCHAR name[] = L"x";
  STRRET text;
  SFGAOF attributes = 0;
  void* out = nullptr;
  // The calls run while the table is being initialised, in the order written. Slot 4, EnumObjects,
  // is left out because the folder answers it itself.
  struct {
    int slot;
    HRESULT got;
  } cases[] = {
      {3, folder->ParseDisplayName(nullptr, nullptr, name, nullptr, nullptr, nullptr)},
      {5, folder->BindToObject(nullptr, nullptr, IID_IShellFolder, &out)},
      {6, folder->BindToStorage(nullptr, nullptr, IID_IStream, &out)},
      {7, folder->CompareIDs(0, nullptr, nullptr)},
      {8, folder->CreateViewObject(nullptr, IID_IShellView, &out)},
      {9, folder->GetAttributesOf(0, nullptr, &attributes)},
      {10, folder->GetUIObjectOf(nullptr, 0, nullptr, IID_IDataObject, nullptr, &out)},
      {11, folder->GetDisplayNameOf(nullptr, 0, &text)},
      {12, folder->SetNameOf(nullptr, nullptr, name, 0, nullptr)},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, fake_folder_t::code(c.slot)) << c.slot;

  // The listing is the folder's own: whatever servers the network reports, never the shell's answer.
  IEnumIDList* servers = nullptr;
  // A forwarded call would have returned 0x104 here instead of S_OK.
  EXPECT_EQ(folder->EnumObjects(nullptr, 0, &servers), S_OK);
  ASSERT_NE(servers, nullptr);
  servers->Release();

  // A null out pointer is refused with E_FAIL even for an interface the folder has, while an
  // unknown interface with a valid pointer gives E_NOINTERFACE.
  struct {
    const IID* iid;
    bool null_out;
    HRESULT hr;
  } queries[] = {
      {&IID_IUnknown, false, S_OK}, {&IID_IShellFolder, false, S_OK}, {&IID_IEnumIDList, false, E_NOINTERFACE},
      {&IID_IShellFolder, true, E_FAIL},
  };
  for (auto& q : queries) {
    void* got = nullptr;
    EXPECT_EQ(folder->QueryInterface(*q.iid, q.null_out ? nullptr : &got), q.hr);
    // A successful query adds a reference. Left unreleased, it would keep the final Release below
    // from reaching 0.
    if (got) static_cast<IUnknown*>(got)->Release();
  }

  // Forgets whatever was logged so far, so that the comparison sees only the releases made by the
  // folder's end.
  log.clear();
  EXPECT_EQ(folder->Release(), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"release desktop", "release network"}));
  EXPECT_EQ(desktop.refs, 1u);
  EXPECT_EQ(shell.refs, 1u);
}

TEST(network_folder, lists_and_forwards_while_another_thread_holds_the_program_wide_section) {
  // The program's own server list asks the network (Wine's NetServerEnum fails: no servers here).
  ASSERT_TRUE(network_shell_folder_t::server_names);
  // The list function is static and shared by all folders in the process, so it is kept here and
  // put back at the end. Between the two only EXPECT checks are used, as a failing ASSERT would
  // return early and leave the replacement in place.
  const auto program_list = network_shell_folder_t::server_names;
  network_shell_folder_t::server_names = [] { return std::vector<std::wstring>{L"alpha", L"beta"}; };
  std::vector<std::string> log;
  fake_folder_t desktop("desktop", log), shell("network", log);
  auto* folder = new network_shell_folder_t(&desktop, &shell);
  WCHAR name[] = L"x";
  STRRET text;
  SFGAOF attributes = 0;
  void* out = nullptr;
  IEnumIDList* servers = nullptr;
  // Created after the folder and the arguments, so only the calls in the table run while the
  // section is held.
  g_t::test::section_holder_t holder;
  const struct {
    const char* call;
    // Wrapping each call in a function delays it until the loop, where the holder can be asked
    // after every single one.
    std::function<HRESULT()> run;
  } calls[] = {
      {"EnumObjects", [&] { return folder->EnumObjects(nullptr, 0, &servers); }},
      {"ParseDisplayName", [&] { return folder->ParseDisplayName(nullptr, nullptr, name, nullptr, nullptr, nullptr); }},
      {"BindToObject", [&] { return folder->BindToObject(nullptr, nullptr, IID_IShellFolder, &out); }},
      {"BindToStorage", [&] { return folder->BindToStorage(nullptr, nullptr, IID_IStream, &out); }},
      {"CompareIDs", [&] { return folder->CompareIDs(0, nullptr, nullptr); }},
      {"CreateViewObject", [&] { return folder->CreateViewObject(nullptr, IID_IShellView, &out); }},
      {"GetAttributesOf", [&] { return folder->GetAttributesOf(0, nullptr, &attributes); }},
      {"GetUIObjectOf", [&] { return folder->GetUIObjectOf(nullptr, 0, nullptr, IID_IDataObject, nullptr, &out); }},
      {"GetDisplayNameOf", [&] { return folder->GetDisplayNameOf(nullptr, 0, &text); }},
      {"SetNameOf", [&] { return folder->SetNameOf(nullptr, nullptr, name, 0, nullptr); }},
  };
  for (const auto& c : calls) {
    // The result is dropped on purpose: the forwarded codes are checked in the test above, and
    // here it matters only that the call returns while the section is still held.
    c.run();
    EXPECT_TRUE(holder.holding()) << c.call << " waited for the section";
  }
  if (servers) servers->Release();
  folder->Release();
  network_shell_folder_t::server_names = program_list;
}

TEST(network_folder, without_the_shell_folder_it_lists_nothing_and_forwards_nothing) {
  std::vector<std::string> log;
  fake_folder_t desktop("desktop", log);
  auto* folder = new network_shell_folder_t(&desktop, nullptr);
  EXPECT_FALSE(folder->has_shell_folder());
  IEnumIDList* servers = nullptr;
  ASSERT_EQ(folder->EnumObjects(nullptr, 0, &servers), S_OK);
  PITEMID_CHILD item = nullptr;
  // Starts at 7 so that the 0 expected below shows that Next writes the count even when it has
  // nothing to give.
  ULONG fetched = 7;
  EXPECT_EQ(servers->Next(1, &item, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  servers->Release();
  SFGAOF attributes = 0;
  // Listing without a shell folder succeeds with an empty result, but a forwarded request has
  // nobody to answer it and fails.
  EXPECT_EQ(folder->GetAttributesOf(0, nullptr, &attributes), E_FAIL);
  folder->Release();
}

// A single-item list whose item holds the given bytes.
ITEMIDLIST* item_of(const char* bytes) {
  size_t n = strlen(bytes);
  // Two bytes for the size field, n for the contents, and two zero bytes that end the list: "ab"
  // takes 6 bytes.
  std::vector<BYTE> list(n + 4, 0);
  // The size counts its own two bytes, so "ab" gives 4. Only the low byte is written, which limits
  // the contents to 253 bytes.
  list[0] = static_cast<BYTE>(n + 2);
  memcpy(list.data() + 2, bytes, n);
  // The vector dies with this function, so the caller gets a copy of its own.
  return g_t::clone_idlist(reinterpret_cast<ITEMIDLIST*>(list.data()));
}

std::string bytes_of(PITEMID_CHILD item) {
  // Skips the size field and takes it off the length: an item of size 4 yields two characters.
  return std::string(reinterpret_cast<const char*>(item) + 2, item->mkid.cb - 2);
}

TEST(network_enum, hands_out_up_to_the_count_asked_and_says_when_fewer_were_left) {
  auto* servers = new network_enum_t({item_of("ab"), item_of("cd"), item_of("ef")});
  // The steps share one enumerator, so each goes on where the one before stopped. The refused
  // first step must not move it, as the second still gets "ab". Asking for 10 with two left hands
  // out both and returns S_FALSE.
  struct {
    ULONG count;
    bool with_fetched;
    HRESULT hr;
    std::vector<std::string> items;
  } steps[] = {
      {2, false, E_INVALIDARG, {}},  // without a fetched count only one item may be asked for
      {1, false, S_OK, {"ab"}},
      {0, true, S_OK, {}},
      {10, true, S_FALSE, {"cd", "ef"}},
      {1, true, S_FALSE, {}},
      {1, false, S_FALSE, {}},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "count " << s.count);
    // Has room for the largest count asked, 10. The slots start out null, so those that Next left
    // unfilled can be told apart below.
    PITEMID_CHILD items[10] = {};
    ULONG fetched = 99;
    EXPECT_EQ(servers->Next(s.count, items, s.with_fetched ? &fetched : nullptr), s.hr);
    if (s.with_fetched) EXPECT_EQ(fetched, s.items.size());
    std::vector<std::string> got;
    for (PITEMID_CHILD item : items)
      if (item) {
        got.push_back(bytes_of(item));
        // What is handed out must be a complete list and not a bare item: a zero size field has to
        // follow directly after the item's own bytes.
        EXPECT_EQ(reinterpret_cast<const ITEMIDLIST*>(reinterpret_cast<const BYTE*>(item) + item->mkid.cb)->mkid.cb, 0);
        ::CoTaskMemFree(item);
      }
    EXPECT_EQ(got, s.items);
  }
  EXPECT_EQ(servers->Release(), 0u);
}

TEST(network_folder, each_thread_has_one_that_stands_in_for_the_shell_network_folder) {
  g_t::filesys_t::tls_t* tls = g_t::filesys_t::tls_t::inst();
  ASSERT_TRUE(tls->network_folder);
  EXPECT_TRUE(tls->network_folder->has_shell_folder());  // Wine binds its "My Network Places"
  g_t::com_ptr_t<IEnumIDList> servers;
  ASSERT_EQ(tls->network_folder->EnumObjects(nullptr, 0, servers.put()), S_OK);
  PITEMID_CHILD item = nullptr;
  ULONG fetched = 0;
  // With one item asked for at a time, S_OK means one came and S_FALSE means none did, so the loop
  // leaves fetched at 0. It may end at once when there are no servers.
  while (servers->Next(1, &item, &fetched) == S_OK) {
    EXPECT_EQ(fetched, 1u);
    ::CoTaskMemFree(item);
  }
  EXPECT_EQ(fetched, 0u);
}

}  // namespace
