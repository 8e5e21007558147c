// The network servers folder and its enumerator. The thread whose shell context made the folder; the
// forwarded calls hold the wrappers' own lock, which keeps one thread at a time in the shell's folder.
// Nothing here takes the program-wide section: asking the network for its servers, and the shell's
// folder itself, may wait for seconds, and every window would wait with them.
#include "filesys/paths/network_folder.h"

#include <knownfolders.h>
#include <lm.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/base/cs.h"
#include "core/base/own_section.h"
#include "core/base/idlist.h"
#include "core/base/trace.h"

namespace g_t {

// Serves one listing and forwards the rest. EnumObjects gathers single-item lists through
// list_servers, which has the desktop folder parse each name from server_names, and gives them to
// an enumerator that Next walks with pos. The other folder requests go to sf under cs, and return
// E_FAIL when sf is null. Both classes start with a count of one that belongs to whoever created
// the object, and delete themselves when it reaches zero.
network_enum_t::network_enum_t(std::vector<ITEMIDLIST*> items) : items(std::move(items)) {}

network_enum_t::~network_enum_t() {
  // These blocks belong to the enumerator and go back through free_idlist; what Next handed out
  // are separate task-allocator copies, which stay valid after this.
  for (ITEMIDLIST* item : items) free_idlist(item);
}

STDMETHODIMP network_enum_t::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_FAIL;
  if (iid != IID_IEnumIDList && iid != IID_IUnknown) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IEnumIDList*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) network_enum_t::AddRef() { return ++ref_count; }

STDMETHODIMP_(ULONG) network_enum_t::Release() {
  // The count is kept in a local because ref_count cannot be read once the object has deleted
  // itself.
  ULONG left = --ref_count;
  if (left == 0) delete this;
  return left;
}

// The position carries over between calls. With five items and a count of three, the first call
// gives three and S_OK, the second gives two and S_FALSE, and the third gives none and S_FALSE.
STDMETHODIMP network_enum_t::Next(ULONG count, PITEMID_CHILD* out, ULONG* fetched) {
  // Cleared before the checks, so that a failing return also reports zero items.
  if (fetched) *fetched = 0;
  if (!out) return E_POINTER;
  if (!fetched && count != 1) return E_INVALIDARG;
  ULONG given = 0;
  for (; given < count && pos < items.size(); ++given) {
    // The two extra bytes take along the zero cb that ends an identifier list; without it a reader
    // of the copy would run on past the block.
    UINT size = idlist_size(items[pos]) + 2;
    auto* copy = static_cast<ITEMIDLIST*>(::CoTaskMemAlloc(size));
    if (!copy) {
      while (given > 0) ::CoTaskMemFree(out[--given]);
      return E_OUTOFMEMORY;
    }
    std::memcpy(copy, items[pos], size);
    out[given] = copy;
    ++pos;
  }
  if (fetched) *fetched = given;
  return given == count ? S_OK : S_FALSE;
}

namespace {

// The servers NetServerEnum reports, in its order; none when it fails.
std::vector<std::wstring> net_server_names() {
  std::vector<std::wstring> names;
  SERVER_INFO_101* servers = nullptr;
  DWORD read = 0, total = 0;
  NET_API_STATUS status = ::NetServerEnum(nullptr, 101, reinterpret_cast<BYTE**>(&servers), MAX_PREFERRED_LENGTH,
                                          &read, &total, SV_TYPE_ALL, nullptr, nullptr);
  // ERROR_MORE_DATA still delivers a usable buffer, so its entries are taken too. The loop is
  // bounded by read, the entries present, and not by total, which may be larger.
  if ((status == NERR_Success || status == ERROR_MORE_DATA) && servers)
    for (DWORD i = 0; i < read; ++i) names.emplace_back(servers[i].sv101_name);
  // The names were copied into strings above, so the buffer can go, whatever the status was.
  if (servers) ::NetApiBufferFree(servers);
  return names;
}

}  // namespace

std::function<std::vector<std::wstring>()> network_shell_folder_t::server_names = net_server_names;

// The section is created on the first call and shared by every wrapper, so wrappers on different
// threads exclude each other as well.
CRITICAL_SECTION* network_shell_folder_t::shell_lock() {
  static section_t lock;
  return lock.get();
}

network_shell_folder_t* network_shell_folder_t::create() {
  TRACE_ENTER();
  com_ptr_t<IShellFolder> desktop, sf;
  TRACE(SUCCEEDED( ::SHGetDesktopFolder( desktop.put() ) ));
  ITEMIDLIST* network = nullptr;
  // A failure here or in the bind leaves sf null and is not reported: the caller still gets a
  // wrapper, and has_shell_folder tells the two cases apart.
  if (SUCCEEDED(::SHGetKnownFolderIDList(FOLDERID_NetworkFolder, 0, nullptr, &network)) && network)
    desktop->BindToObject(network, nullptr, IID_IShellFolder, sf.put_void());
  ::CoTaskMemFree(network);
  return new network_shell_folder_t(std::move(desktop), std::move(sf));
}

network_shell_folder_t::network_shell_folder_t(com_ptr_t<IShellFolder> desktop, com_ptr_t<IShellFolder> sf)
    : sf(std::move(sf)), desktop(std::move(desktop)), cs(shell_lock()) {}

network_shell_folder_t::~network_shell_folder_t() {
  desktop.reset();
  sf.reset();
}

STDMETHODIMP network_shell_folder_t::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_FAIL;
  if (iid != IID_IShellFolder && iid != IID_IUnknown) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IShellFolder*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) network_shell_folder_t::AddRef() { return ++ref_count; }

STDMETHODIMP_(ULONG) network_shell_folder_t::Release() {
  ULONG left = --ref_count;
  if (left == 0) delete this;
  return left;
}

// For a server SRV the desktop parses "\\SRV" into an absolute list, and only its last id is kept,
// as children of this folder are named relative to it. The caller owns the returned blocks.
std::vector<ITEMIDLIST*> network_shell_folder_t::list_servers() {
  // Neither lock: the network may take long to answer, and the names are parsed by the desktop
  // folder, not by the shell's Network folder.
  std::vector<ITEMIDLIST*> items;
  for (const std::wstring& server : server_names()) {
    std::wstring name = L"\\\\" + server;
    ITEMIDLIST* parsed = nullptr;
    // A name the desktop cannot parse is left out, and the remaining servers are still listed.
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &parsed, nullptr)) || !parsed)
      continue;
    co_idlist_ptr_t owner(parsed);
    // The last id points into parsed, which owner frees at the end of this pass, so it must be
    // cloned here. An empty list has no last id to take.
    if (parsed->mkid.cb) items.push_back(clone_idlist(::ILFindLastID(parsed)));
  }
  return items;
}

// The window and the flags are ignored. The whole listing is made here, so the wait for the
// network falls on this call and not on Next. Without sf the result is still S_OK, with an
// enumerator that is empty from the start.
STDMETHODIMP network_shell_folder_t::EnumObjects(HWND, SHCONTF, IEnumIDList** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  *out = new network_enum_t(sf ? list_servers() : std::vector<ITEMIDLIST*>());
  return S_OK;
}

STDMETHODIMP network_shell_folder_t::ParseDisplayName(HWND window, IBindCtx* bc, LPWSTR name, ULONG* eaten,
                                                      PIDLIST_RELATIVE* idl, ULONG* attributes) {
  // The lock lives until the return expression is evaluated, so the shell's call finishes under
  // it. When sf is null the output arguments stay as the caller set them; the same holds for the
  // forwarders below.
  lock_t l(cs);
  return sf ? sf->ParseDisplayName(window, bc, name, eaten, idl, attributes) : E_FAIL;
}

// The object returned is the shell's own, not a wrapper, so later calls on it do not take cs.
STDMETHODIMP network_shell_folder_t::BindToObject(PCUIDLIST_RELATIVE idl, IBindCtx* bc, REFIID iid, void** out) {
  lock_t l(cs);
  return sf ? sf->BindToObject(idl, bc, iid, out) : E_FAIL;
}

STDMETHODIMP network_shell_folder_t::BindToStorage(PCUIDLIST_RELATIVE idl, IBindCtx* bc, REFIID iid, void** out) {
  lock_t l(cs);
  return sf ? sf->BindToStorage(idl, bc, iid, out) : E_FAIL;
}

// On success the order is carried in the code part of the HRESULT, so callers must test for
// failure before reading it: E_FAIL is not an order.
STDMETHODIMP network_shell_folder_t::CompareIDs(LPARAM how, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) {
  lock_t l(cs);
  return sf ? sf->CompareIDs(how, a, b) : E_FAIL;
}

STDMETHODIMP network_shell_folder_t::CreateViewObject(HWND owner, REFIID iid, void** out) {
  lock_t l(cs);
  return sf ? sf->CreateViewObject(owner, iid, out) : E_FAIL;
}

// The attributes go both ways: the caller sets the bits it asks about, and the folder answers in
// the same variable.
STDMETHODIMP network_shell_folder_t::GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items, SFGAOF* attributes) {
  lock_t l(cs);
  return sf ? sf->GetAttributesOf(count, items, attributes) : E_FAIL;
}

STDMETHODIMP network_shell_folder_t::GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY items, REFIID iid,
                                                   UINT* reserved, void** out) {
  lock_t l(cs);
  return sf ? sf->GetUIObjectOf(owner, count, items, iid, reserved, out) : E_FAIL;
}

// The STRRET may hold an offset into the item instead of a text, so the item must stay alive until
// the name is converted.
STDMETHODIMP network_shell_folder_t::GetDisplayNameOf(PCUITEMID_CHILD item, SHGDNF flags, STRRET* name) {
  lock_t l(cs);
  return sf ? sf->GetDisplayNameOf(item, flags, name) : E_FAIL;
}

STDMETHODIMP network_shell_folder_t::SetNameOf(HWND window, PCUITEMID_CHILD item, LPCWSTR name, SHGDNF flags,
                                               PITEMID_CHILD* out) {
  lock_t l(cs);
  return sf ? sf->SetNameOf(window, item, name, flags, out) : E_FAIL;
}

}  // namespace g_t
